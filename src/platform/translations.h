#pragma once

class QCoreApplication;

namespace qm {

// Loads Qt's own Japanese translations, so that the standard dialogs and the
// standard edit menu speak the interface's language whatever the system
// locale. Returns false when they are not installed.
bool installJapaneseTranslations(QCoreApplication& app);

} // namespace qm
