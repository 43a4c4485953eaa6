#include "appdata.h"
#include "accessibleitem.h"
#include "textaccessible.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppData, "plovi.appdata")

namespace {

// The engine property that names the AppData serving it: the engine carries its own owner,
// so several engines (one per test file) can each have theirs.
constexpr char servedByProperty[] = "_plovi_appData";

std::unique_ptr<NoteStore> makeNoteStore(DefaultsStore &defaults)
{
    auto store = std::make_unique<NoteStore>(defaults);
    // Owned here, never by a QML engine that is handed it.
    QJSEngine::setObjectOwnership(store.get(), QJSEngine::CppOwnership);
    return store;
}

} // namespace

AppData::AppData(const QString &defaultsPath, QObject *parent)
    : QObject(parent),
      m_defaults(defaultsPath),
      m_settings(m_defaults, &m_desktop),
      m_noteStore(makeNoteStore(m_defaults)),
      m_transfer(std::make_unique<TransferController>(*this))
{
    QJSEngine::setObjectOwnership(m_transfer.get(), QJSEngine::CppOwnership);
}

// The note store goes first: it works on the defaults store.
AppData::~AppData() = default;

void AppData::serve(QQmlEngine *engine)
{
    // Every engine that shows the screens gets text fields that screen readers can query,
    // and controls that tell them their roles and states.
    TextAccessible::install();
    AccessibleItem::install();
    engine->setProperty(servedByProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

AppData *AppData::of(const QJSEngine *engine)
{
    AppData *data = engine ? qobject_cast<AppData *>(engine->property(servedByProperty).value<QObject *>()) : nullptr;
    if (!data)
        qCCritical(lcAppData, "no AppData serves this QML engine: the app's data cannot be reached");
    return data;
}

AppData *AppData::create(QQmlEngine *engine, QJSEngine *)
{
    AppData *data = of(engine);
    if (data)
        QJSEngine::setObjectOwnership(data, QJSEngine::CppOwnership);
    return data;
}

void AppData::restartNoteStore()
{
    m_transfer->waitForJob();
    // Bindings move to the fresh store before the old one goes, so none sees a gap.
    std::unique_ptr<NoteStore> old = std::exchange(m_noteStore, makeNoteStore(m_defaults));
    emit noteStoreChanged();
    old.reset();
}
