#pragma once

#include <QTranslator>

// Answers qsTrId()/qtTrId() lookups from the string tables of the selected language, so
// screens write qsTrId("save") and follow a language change after QQmlEngine::retranslate().
// Lookups with a context (Qt's own texts) are left to other translators.
class LocalizationTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
