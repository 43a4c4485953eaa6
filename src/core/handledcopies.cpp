/*
 * Appends to a newline-separated list of names, whose unsaved value hides the stored one until
 * written() drops it.
 */
#include "handledcopies.h"

#include "defaultsstore.h"

QStringList HandledCopies::names() const
{
    const QString value = m_toWrite ? QString::fromUtf8(*m_toWrite) : m_defaults.text(m_key).value_or(QString());
    return value.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void HandledCopies::mark(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // Starting from names() keeps marks of an earlier call still unwritten.
    QStringList handled = this->names();
    for (const QString &name : names) {
        if (!handled.contains(name))
            handled.append(name);
    }
    m_toWrite = handled.join(QLatin1Char('\n')).toUtf8();
}
