#include "localizationtranslator.h"

#include "localization.h"

QString LocalizationTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    if ((context && *context) || !sourceText)
        return QString();
    // A key no table holds comes back as itself, as the id does from qtTrId().
    return Localization::shared().string(QString::fromUtf8(sourceText));
}
