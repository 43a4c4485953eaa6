#pragma once

#include "localization.h"

#include <QTranslator>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// Answers qsTrId()/qtTrId() lookups from the string tables of the selected language, so
// screens write qsTrId("save") and follow a language change after QQmlEngine::retranslate().
//
// Lookups with a context are Qt's own texts (its dialogs' buttons, the Qt Quick colour
// dialog's labels): they are answered from Qt's catalogues for the selected language
// (qtbase and qtdeclarative in Qt's translations folder) and from the app's additions for
// the few texts those lack; in English, or where no catalogue has the text, Qt's English
// source text stays.
class LocalizationTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit LocalizationTranslator(QObject *parent = nullptr);
    ~LocalizationTranslator() override;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const std::vector<std::unique_ptr<QTranslator>> &qtCatalogues(Language language) const;

    // Loaded on first use, once per language.
    mutable std::array<std::once_flag, 3> m_loadOnce;
    mutable std::array<std::vector<std::unique_ptr<QTranslator>>, 3> m_catalogues;
};
