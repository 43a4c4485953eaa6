#include "textpieces.h"

QString TextPieces::join(const QStringList &pieces, const QStringList &separators)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        size += pieces[i].size() + (i < separators.size() ? separators[i].size() : 0);
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        text += pieces[i];
        if (i < separators.size())
            text += separators[i];
    }
    return text;
}
