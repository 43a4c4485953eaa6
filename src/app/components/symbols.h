#pragma once

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>

// Draws symbol names (the names users and the records use, such as "person.fill") with the
// Material Icons font: a table of common names, then rules (drop ".fill", ".circle",
// ".square"; dots become underscores; try the first word), then a neutral tag glyph.
// The stored icon text is never changed; only what is drawn is chosen here.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The Material ligature name that draws `symbolName`.
    Q_INVOKABLE static QString materialName(const QString &symbolName);
    // True when the symbol is a glyph on a filled disc ("trash.circle.fill") and the
    // Material glyph is a bare one, so the icon item draws the disc itself.
    Q_INVOKABLE static bool drawsDisc(const QString &symbolName);
    // True when the symbol is a glyph in a ring ("ellipsis.circle") and the Material glyph
    // is a bare one, so the icon item draws the ring itself.
    Q_INVOKABLE static bool drawsRing(const QString &symbolName);
    // Whether the icon font has a glyph of this Material name.
    static bool hasMaterialGlyph(const QString &materialName);

    static constexpr const char *neutralGlyph = "label";
};
