#pragma once

// Core types made visible to QML under the Plovi module.
#include "notestore.h"

#include <QQmlEngine>

struct NoteStoreForeign
{
    Q_GADGET
    QML_FOREIGN(NoteStore)
    QML_NAMED_ELEMENT(NoteStore)
};
