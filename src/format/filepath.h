#pragma once

#include <QString>

namespace qm {

// The full path of the file that `given` names, as the system names it:
// a relative path is taken from the current folder, and the result names
// the same file as `given` does for open() and cat, whatever symbolic links
// lie on the way. It stays the name the user gave as far as it can, for the
// caption: "." and doubled slashes go, and ".." goes with the name before it
// only when that name is a real folder. After a symbolic link to a folder
// ".." leads to the parent of the folder the link points to, not to the
// folder that holds the link, so "alias/.." is kept as it is there.
QString absolutePath(const QString& given);

// The file that writing to `path` has to replace or create: where the chain
// of symbolic links that `path` names ends, each relative link target taken
// from the real folder that holds its link, as the kernel does. The links
// themselves stay as they are. A dangling link names the file to create; a
// loop of links, or a folder on the way that is missing, gives `path` itself,
// whose opening then fails.
QString writeTarget(const QString& path);

} // namespace qm
