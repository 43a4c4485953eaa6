#pragma once

#include <QLoggingCategory>

// The note store's log, shared by the units it is made of.
Q_DECLARE_LOGGING_CATEGORY(lcNoteStore)
