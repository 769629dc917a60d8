/*
 * Installs two translators, both owned by the application: a small built-in table, then Qt's
 * qtbase_ja file. Qt asks the one installed last first, so the table answers only where the file
 * has no entry.
 */
#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qm {

namespace {

// Texts that Qt's Japanese translations (Qt 6.4.2) leave in English.
class MissingTranslations : public QTranslator {
public:
  using QTranslator::QTranslator;

  // With no file loaded the base class reports empty, and installTranslator() would then return
  // false and send no LanguageChange event.
  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    static const struct {
      const char* context;
      const char* source;
      const char* japanese;
    } kTexts[] = {
        {"QCommandLineParser", "Displays help on commandline options.",
         "コマンドラインオプションのヘルプを表示する。"},
        {"QCommandLineParser", "Displays help including Qt specific options.",
         "Qt 固有のオプションも含めたヘルプを表示する。"},
    };
    for (const auto& text : kTexts) {
      if (qstrcmp(context, text.context) == 0 && qstrcmp(source, text.source) == 0)
        return QString::fromUtf8(text.japanese);
    }
    // A null string sends Qt on to the next translator.
    return QString();
  }
};

} // namespace

bool installJapaneseTranslations(QCoreApplication& app) {
  // Stays installed even when the load below fails.
  QCoreApplication::installTranslator(new MissingTranslations(&app));
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

} // namespace qm
