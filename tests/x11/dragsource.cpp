// Stands in for a file manager, or any other program, in the X11 drop test.
// A small window that starts a drag when the mouse is pressed on it and
// moved, carrying the files named on its command line as file URLs, or
// with --text TEXT plain text. Like a file manager, it offers a copy, a move
// or a link; with --move, only a move. It takes its own drag as a move, so
// that the test sees the drag under way and then how the target answers.
// Text dropped on it from another program it takes as a copy.
// It reports on standard output, a line each:
//   dragging          its drag has started
//   accepted ACTION   the window under the pointer takes its drag so
//                     (copy, move, link)
//   refused           the window under the pointer does not take its drag
//   done ACTION       its drag has ended so ("ignore": refused or cancelled)
//   entered           another program's text drag has come over it
//   received TEXT     another program dropped text on it (line breaks as "\n")
// Each line comes once the event loop has run again, so that what it
// answers to the X server has gone out: what the test does next comes
// after it. It stays until it is told to end, as a file manager does: the
// target fetches the drag's data from it after the drop.
// Usage: dragsource [--move] [--text TEXT | FILE...]

#include <cstdio>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

const char* actionName(Qt::DropAction action) {
  switch (action) {
  case Qt::CopyAction:
    return "copy";
  case Qt::MoveAction:
  case Qt::TargetMoveAction:
    return "move";
  case Qt::LinkAction:
    return "link";
  default:
    return "ignore";
  }
}

void say(const QString& line) {
  QTimer::singleShot(0, [line] {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
  });
}

class Source : public QWidget {
public:
  Source(QMimeData* data, Qt::DropActions actions) : m_data(data), m_actions(actions) {
    setWindowTitle(QStringLiteral("dragsource"));
    setAcceptDrops(true);
    move(840, 80);
    resize(160, 160);
  }
  ~Source() override { delete m_data; }

protected:
  void mousePressEvent(QMouseEvent* event) override { m_pressedAt = event->position().toPoint(); }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!m_data || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressedAt).manhattanLength() <
            QApplication::startDragDistance()) {
      return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(m_data); // the drag owns it from here
    m_data = nullptr;
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
      say(action == Qt::IgnoreAction ? QStringLiteral("refused")
                                     : QStringLiteral("accepted ") + actionName(action));
    });
    say(QStringLiteral("dragging"));
    const Qt::DropAction result = drag->exec(m_actions, Qt::CopyAction);
    say(QStringLiteral("done ") + actionName(result));
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!takes(event))
      return;
    if (event->source() != this)
      say(QStringLiteral("entered"));
  }

  void dragMoveEvent(QDragMoveEvent* event) override { takes(event); }

  void dropEvent(QDropEvent* event) override {
    if (!takes(event) || event->source() == this)
      return;
    QString text = event->mimeData()->text();
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    say(QStringLiteral("received ") + text);
  }

private:
  // Its own drag as a move, another program's text as a copy.
  bool takes(QDropEvent* event) {
    if (event->source() == this) {
      event->setDropAction(Qt::MoveAction);
    } else if (event->mimeData()->hasText()) {
      event->setDropAction(Qt::CopyAction);
    } else {
      event->ignore();
      return false;
    }
    event->accept();
    return true;
  }

  QMimeData* m_data;
  Qt::DropActions m_actions;
  QPoint m_pressedAt;
};

} // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  if (arguments.value(0) == QLatin1String("--move")) {
    actions = Qt::MoveAction;
    arguments.removeFirst();
  }
  QMimeData* data = nullptr;
  if (arguments.value(0) == QLatin1String("--text")) {
    data = new QMimeData;
    data->setText(arguments.value(1));
  } else if (!arguments.isEmpty()) {
    QList<QUrl> urls;
    for (const QString& file : arguments)
      urls.append(QUrl::fromLocalFile(file));
    data = new QMimeData;
    data->setUrls(urls);
  }
  Source source(data, actions);
  source.show();
  return app.exec();
}
