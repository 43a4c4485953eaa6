<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name></name>
    <message id="welcome_message">
        <source>Welcome to Plovi.Notes</source>
        <translation>Добро пожаловать в Plovi.Notes</translation>
    </message>
    <message id="add_note">
        <source>Add Note</source>
        <translation>Добавить заметку</translation>
    </message>
    <message id="add_category">
        <source>Add Category</source>
        <translation>Добавить категорию</translation>
    </message>
    <message id="title">
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message id="content">
        <source>Content</source>
        <translation>Содержимое</translation>
    </message>
    <message id="category">
        <source>Category</source>
        <translation>Категория</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message id="edit_note">
        <source>Edit Note</source>
        <translation>Редактировать заметку</translation>
    </message>
    <message id="new_note">
        <source>New Note</source>
        <translation>Новая заметка</translation>
    </message>
    <message id="search">
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message id="all">
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message id="personal">
        <source>Personal</source>
        <translation>Личное</translation>
    </message>
    <message id="work">
        <source>Work</source>
        <translation>Работа</translation>
    </message>
    <message id="ideas">
        <source>Ideas</source>
        <translation>Идеи</translation>
    </message>
    <message id="other">
        <source>Other</source>
        <translation>Другое</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message id="whats_new">
        <source>What's New</source>
        <translation>Что нового</translation>
    </message>
    <message id="visit_github">
        <source>Visit GitHub</source>
        <translation>Посетить GitHub</translation>
    </message>
    <message id="got_it">
        <source>Got it!</source>
        <translation>Понятно!</translation>
    </message>
    <message id="new_category">
        <source>New Category</source>
        <translation>Новая категория</translation>
    </message>
    <message id="category_name">
        <source>Category Name</source>
        <translation>Название категории</translation>
    </message>
    <message id="icon">
        <source>Icon</source>
        <translation>Иконка</translation>
    </message>
    <message id="color">
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message id="select_language">
        <source>Select Language</source>
        <translation>Выберите язык</translation>
    </message>
    <message id="save_failed_disk_full">
        <source>Couldn't save your changes: the disk is full. They are kept and will be saved when possible.</source>
        <translation>Не удалось сохранить изменения: диск заполнен. Они сохранены в памяти и будут записаны, как только это станет возможно.</translation>
    </message>
    <message id="save_failed_locked">
        <source>Couldn't save your changes: the notes file is in use by another program. They are kept and will be saved when possible.</source>
        <translation>Не удалось сохранить изменения: файл заметок занят другой программой. Они сохранены в памяти и будут записаны, как только это станет возможно.</translation>
    </message>
    <message id="save_failed_read_only">
        <source>Couldn't save your changes: the notes folder is read-only. They are kept and will be saved when possible.</source>
        <translation>Не удалось сохранить изменения: папка заметок доступна только для чтения. Они сохранены в памяти и будут записаны, как только это станет возможно.</translation>
    </message>
    <message id="save_failed_disk_error">
        <source>Couldn't save your changes: the disk reported an error. They are kept and will be saved when possible.</source>
        <translation>Не удалось сохранить изменения: диск сообщил об ошибке. Они сохранены в памяти и будут записаны, как только это станет возможно.</translation>
    </message>
    <message id="cannot_save_disk_full">
        <source>The disk is full, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>Диск заполнен, поэтому изменения сейчас нельзя сохранить. Всё, что вы измените, будет сохранено, как только это станет возможно.</translation>
    </message>
    <message id="cannot_save_locked">
        <source>The notes file is in use by another program, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>Файл заметок занят другой программой, поэтому изменения сейчас нельзя сохранить. Всё, что вы измените, будет сохранено, как только это станет возможно.</translation>
    </message>
    <message id="cannot_save_read_only">
        <source>The notes folder is read-only, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>Папка заметок доступна только для чтения, поэтому изменения сейчас нельзя сохранить. Всё, что вы измените, будет сохранено, как только это станет возможно.</translation>
    </message>
    <message id="cannot_save_disk_error">
        <source>The disk reported an error, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>Диск сообщил об ошибке, поэтому изменения сейчас нельзя сохранить. Всё, что вы измените, будет сохранено, как только это станет возможно.</translation>
    </message>
    <message id="newer_version_read_only">
        <source>These notes were saved by a newer version of Plovi.Notes. You can read them here, but changes can't be saved and will be lost when you quit.</source>
        <translation>Эти заметки сохранены более новой версией Plovi.Notes. Здесь их можно читать, но изменения не сохранятся и пропадут при выходе.</translation>
    </message>
    <message id="store_file_replaced">
        <source>The notes file was deleted or replaced by another program while the app had it open. Your notes and categories as shown here were saved to the file now in its place.</source>
        <translation>Файл заметок был удалён или заменён другой программой, пока приложение работало с ним. Ваши заметки и категории в том виде, как они показаны здесь, сохранены в файл, который теперь на его месте.</translation>
    </message>
    <message id="quit_unsaved_title">
        <source>Quit without saving?</source>
        <translation>Выйти без сохранения?</translation>
    </message>
    <message id="quit_unsaved_lost">
        <source>If you quit now, these changes will be lost.</source>
        <translation>Если выйти сейчас, эти изменения будут потеряны.</translation>
    </message>
    <message id="quit_stay">
        <source>Stay</source>
        <translation>Остаться</translation>
    </message>
    <message id="quit_without_saving">
        <source>Quit Without Saving</source>
        <translation>Выйти без сохранения</translation>
    </message>
    <message id="damaged_file_set_aside">
        <source>The notes file was damaged. It was set aside and kept as %1, and a new one was started.</source>
        <translation>Файл заметок был повреждён. Он отложен и сохранён как %1, начат новый файл.</translation>
    </message>
    <message id="notes_unreadable">
        <source>Some saved notes couldn't be read. A copy of them is kept.</source>
        <translation>Некоторые сохранённые заметки не удалось прочитать. Их копия сохранена.</translation>
    </message>
    <message id="categories_unreadable">
        <source>Saved categories couldn't be read. A copy of them is kept.</source>
        <translation>Сохранённые категории не удалось прочитать. Их копия сохранена.</translation>
    </message>
    <message id="recover">
        <source>Recover</source>
        <translation>Восстановить</translation>
    </message>
    <message id="recovered_result">
        <source>Recovered notes: %1, categories: %2. Couldn't be read: %3.</source>
        <translation>Восстановлено заметок: %1, категорий: %2. Не удалось прочитать: %3.</translation>
    </message>
    <message id="dismiss">
        <source>Dismiss</source>
        <translation>Закрыть</translation>
    </message>
    <message id="note_deleted">
        <source>Note deleted</source>
        <translation>Заметка удалена</translation>
    </message>
    <message id="undo">
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message id="tap_to_continue">
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message id="delete_note_named">
        <source>Delete note %1</source>
        <translation>Удалить заметку «%1»</translation>
    </message>
    <message id="more">
        <source>More</source>
        <translation>Ещё</translation>
    </message>
    <message id="clear_search">
        <source>Clear search</source>
        <translation>Очистить поиск</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message id="unavailable">
        <source>Unavailable</source>
        <translation>Недоступно</translation>
    </message>
    <message id="categories">
        <source>Categories</source>
        <translation>Категории</translation>
    </message>
    <message id="color_value">
        <source>%1, opacity %2%</source>
        <translation>%1, непрозрачность %2 %</translation>
    </message>
    <message id="note_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n заметка</numerusform>
            <numerusform>%n заметки</numerusform>
            <numerusform>%n заметок</numerusform>
        </translation>
    </message>
    <message id="searching_notes" numerus="yes">
        <source>Searching %1 of %2 notes…</source>
        <translation>
            <numerusform>Поиск: %1 из %2 заметки…</numerusform>
            <numerusform>Поиск: %1 из %2 заметок…</numerusform>
            <numerusform>Поиск: %1 из %2 заметок…</numerusform>
        </translation>
    </message>
    <message id="expanded">
        <source>Expanded</source>
        <translation>Развёрнуто</translation>
    </message>
    <message id="collapsed">
        <source>Collapsed</source>
        <translation>Свёрнуто</translation>
    </message>
    <message id="recently_deleted">
        <source>Recently Deleted</source>
        <translation>Недавно удалённые</translation>
    </message>
    <message id="days_left" numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>Остался %n день</numerusform>
            <numerusform>Осталось %n дня</numerusform>
            <numerusform>Осталось %n дней</numerusform>
        </translation>
    </message>
    <message id="restore">
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message id="restore_note_named">
        <source>Restore note %1</source>
        <translation>Восстановить заметку %1</translation>
    </message>
    <message id="delete_now">
        <source>Delete Now</source>
        <translation>Удалить сейчас</translation>
    </message>
    <message id="delete_now_named">
        <source>Delete note %1 now</source>
        <translation>Удалить заметку %1 сейчас</translation>
    </message>
    <message id="delete_all">
        <source>Delete All</source>
        <translation>Удалить все</translation>
    </message>
    <message id="delete_now_title">
        <source>Delete this note now?</source>
        <translation>Удалить эту заметку сейчас?</translation>
    </message>
    <message id="delete_now_message">
        <source>“%1” will be deleted for good. This cannot be undone.</source>
        <translation>«%1» будет удалена навсегда. Это нельзя отменить.</translation>
    </message>
    <message id="delete_all_title" numerus="yes">
        <source>Delete %n notes now?</source>
        <translation>
            <numerusform>Удалить %n заметку сейчас?</numerusform>
            <numerusform>Удалить %n заметки сейчас?</numerusform>
            <numerusform>Удалить %n заметок сейчас?</numerusform>
        </translation>
    </message>
    <message id="delete_all_message">
        <source>Every note in Recently Deleted will be deleted for good. This cannot be undone.</source>
        <translation>Все заметки из «Недавно удалённых» будут удалены навсегда. Это нельзя отменить.</translation>
    </message>
    <message id="no_deleted_notes">
        <source>No Recently Deleted Notes</source>
        <translation>Нет недавно удалённых заметок</translation>
    </message>
    <message id="no_deleted_matches">
        <source>No deleted notes match the search</source>
        <translation>Среди удалённых заметок нет подходящих</translation>
    </message>
    <message id="deleted_kept_days" numerus="yes">
        <source>Deleted notes are kept here for %n days, then deleted for good.</source>
        <translation>
            <numerusform>Удалённые заметки хранятся здесь %n день, затем удаляются навсегда.</numerusform>
            <numerusform>Удалённые заметки хранятся здесь %n дня, затем удаляются навсегда.</numerusform>
            <numerusform>Удалённые заметки хранятся здесь %n дней, затем удаляются навсегда.</numerusform>
        </translation>
    </message>
    <message id="deleted_kept_always">
        <source>Deleted notes are kept here until you delete them.</source>
        <translation>Удалённые заметки хранятся здесь, пока вы их не удалите.</translation>
    </message>
    <message id="recently_deleted_unreadable">
        <source>The stored Recently Deleted list could not be read. It was kept as a backup, and deleting goes on working.</source>
        <translation>Сохранённый список «Недавно удалённые» не удалось прочитать. Он сохранён как резервная копия, а удаление по-прежнему работает.</translation>
    </message>
    <message id="deleted_note_count" numerus="yes">
        <source>%n deleted notes</source>
        <translation>
            <numerusform>%n удалённая заметка</numerusform>
            <numerusform>%n удалённые заметки</numerusform>
            <numerusform>%n удалённых заметок</numerusform>
        </translation>
    </message>
    <message id="note_restored">
        <source>Note restored</source>
        <translation>Заметка восстановлена</translation>
    </message>
    <message id="deleted_note_gone">
        <source>This note is no longer in Recently Deleted.</source>
        <translation>Этой заметки больше нет в «Недавно удалённых».</translation>
    </message>
    <message id="earlier_versions">
        <source>Earlier Versions</source>
        <translation>Предыдущие версии</translation>
    </message>
    <message id="versions">
        <source>Versions</source>
        <translation>Версии</translation>
    </message>
    <message id="restore_this_version">
        <source>Restore This Version</source>
        <translation>Восстановить эту версию</translation>
    </message>
    <message id="version_unreadable">
        <source>This version could not be read</source>
        <translation>Эту версию не удалось прочитать</translation>
    </message>
    <message id="version_today">
        <source>Today, %1</source>
        <translation>Сегодня, %1</translation>
    </message>
    <message id="version_yesterday">
        <source>Yesterday, %1</source>
        <translation>Вчера, %1</translation>
    </message>
    <message id="version_date_time">
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message id="no_earlier_versions">
        <source>No Earlier Versions</source>
        <translation>Нет предыдущих версий</translation>
    </message>
    <message id="version_restored">
        <source>Version restored</source>
        <translation>Версия восстановлена</translation>
    </message>
    <message id="version_restore_failed">
        <source>This version could not be restored.</source>
        <translation>Не удалось восстановить эту версию.</translation>
    </message>
    <message id="color_done">
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message id="color_swatches">
        <source>Standard colors</source>
        <translation>Стандартные цвета</translation>
    </message>
    <message id="color_name_blue">
        <source>Blue</source>
        <translation>Синий</translation>
    </message>
    <message id="color_name_green">
        <source>Green</source>
        <translation>Зелёный</translation>
    </message>
    <message id="color_name_orange">
        <source>Orange</source>
        <translation>Оранжевый</translation>
    </message>
    <message id="color_name_red">
        <source>Red</source>
        <translation>Красный</translation>
    </message>
    <message id="color_name_yellow">
        <source>Yellow</source>
        <translation>Жёлтый</translation>
    </message>
    <message id="color_name_pink">
        <source>Pink</source>
        <translation>Розовый</translation>
    </message>
    <message id="color_name_purple">
        <source>Purple</source>
        <translation>Фиолетовый</translation>
    </message>
    <message id="color_name_indigo">
        <source>Indigo</source>
        <translation>Индиго</translation>
    </message>
    <message id="color_name_teal">
        <source>Teal</source>
        <translation>Бирюзовый</translation>
    </message>
    <message id="color_name_brown">
        <source>Brown</source>
        <translation>Коричневый</translation>
    </message>
    <message id="color_name_gray">
        <source>Gray</source>
        <translation>Серый</translation>
    </message>
    <message id="color_name_black">
        <source>Black</source>
        <translation>Чёрный</translation>
    </message>
    <message id="color_hue">
        <source>Hue</source>
        <translation>Оттенок</translation>
    </message>
    <message id="color_saturation">
        <source>Saturation</source>
        <translation>Насыщенность</translation>
    </message>
    <message id="color_brightness">
        <source>Brightness</source>
        <translation>Яркость</translation>
    </message>
    <message id="color_opacity">
        <source>Opacity</source>
        <translation>Непрозрачность</translation>
    </message>
    <message id="color_degrees" numerus="yes">
        <source>%n degrees</source>
        <translation>
            <numerusform>%n градус</numerusform>
            <numerusform>%n градуса</numerusform>
            <numerusform>%n градусов</numerusform>
        </translation>
    </message>
    <message id="color_percent">
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message id="color_hex">
        <source>Hex</source>
        <translation>HEX</translation>
    </message>
    <message id="color_hex_invalid">
        <source>Enter a color as #RRGGBB or #RRGGBBAA.</source>
        <translation>Введите цвет в виде #RRGGBB или #RRGGBBAA.</translation>
    </message>
    <message id="undo_hint">
        <source>Press %1 to undo</source>
        <translation>Нажмите %1, чтобы отменить</translation>
    </message>
    <message id="import_summary">
        <source>Imported %1 and %2; %3; %4</source>
        <translation>Импортировано: %1 и %2; %3; %4</translation>
    </message>
    <message id="import_notes_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n заметка</numerusform>
            <numerusform>%n заметки</numerusform>
            <numerusform>%n заметок</numerusform>
        </translation>
    </message>
    <message id="import_categories_count" numerus="yes">
        <source>%n categories</source>
        <translation>
            <numerusform>%n категория</numerusform>
            <numerusform>%n категории</numerusform>
            <numerusform>%n категорий</numerusform>
        </translation>
    </message>
    <message id="import_already_count" numerus="yes">
        <source>%n already there</source>
        <translation>
            <numerusform>%n уже была</numerusform>
            <numerusform>%n уже были</numerusform>
            <numerusform>%n уже были</numerusform>
        </translation>
    </message>
    <message id="import_unreadable_count" numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n не удалось прочитать</numerusform>
            <numerusform>%n не удалось прочитать</numerusform>
            <numerusform>%n не удалось прочитать</numerusform>
        </translation>
    </message>
    <message id="import_first_unreadable">
        <source>Couldn't read: %1</source>
        <translation>Не удалось прочитать: %1</translation>
    </message>
    <message id="import_front_matter" numerus="yes">
        <source>%n Markdown files had a header that couldn't be read and were imported as text, the first: %1</source>
        <translation>
            <numerusform>У %n файла Markdown не удалось прочитать заголовок, он импортирован как текст: %1</numerusform>
            <numerusform>У %n файлов Markdown не удалось прочитать заголовок, они импортированы как текст, первый: %1</numerusform>
            <numerusform>У %n файлов Markdown не удалось прочитать заголовок, они импортированы как текст, первый: %1</numerusform>
        </translation>
    </message>
    <message id="import_limit_file">
        <source>%1 is larger than %2 MB and was not read.</source>
        <translation>%1 больше %2 МБ и не был прочитан.</translation>
    </message>
    <message id="import_limit_archive">
        <source>%1 unpacks to more than %2 MB; the import stopped there.</source>
        <translation>%1 распаковывается больше чем в %2 МБ; импорт остановлен на этом месте.</translation>
    </message>
    <message id="import_limit_entries">
        <source>%1 holds more than %2 files; the import stopped there.</source>
        <translation>В %1 больше %2 файлов; импорт остановлен на этом месте.</translation>
    </message>
    <message id="import_not_saved_full">
        <source>Nothing was imported: the disk is full. Your notes are as they were.</source>
        <translation>Ничего не импортировано: диск заполнен. Ваши заметки не изменились.</translation>
    </message>
    <message id="import_not_saved_locked">
        <source>Nothing was imported: another program is using the notes file. Your notes are as they were.</source>
        <translation>Ничего не импортировано: файл заметок занят другой программой. Ваши заметки не изменились.</translation>
    </message>
    <message id="import_not_saved_readonly">
        <source>Nothing was imported: the notes file can't be written. Your notes are as they were.</source>
        <translation>Ничего не импортировано: в файл заметок нельзя записать. Ваши заметки не изменились.</translation>
    </message>
    <message id="import_not_saved_error">
        <source>Nothing was imported: the notes couldn't be saved. Your notes are as they were.</source>
        <translation>Ничего не импортировано: заметки не удалось сохранить. Ваши заметки не изменились.</translation>
    </message>
    <message id="import_cancelled">
        <source>Import cancelled. Nothing was changed.</source>
        <translation>Импорт отменён. Ничего не изменилось.</translation>
    </message>
    <message id="export_done" numerus="yes">
        <source>Exported %n notes to %1.</source>
        <translation>
            <numerusform>Экспортирована %n заметка в %1.</numerusform>
            <numerusform>Экспортированы %n заметки в %1.</numerusform>
            <numerusform>Экспортировано %n заметок в %1.</numerusform>
        </translation>
    </message>
    <message id="export_failed">
        <source>Couldn't export to %1: %2. Nothing was changed there.</source>
        <translation>Не удалось экспортировать в %1: %2. Там ничего не изменилось.</translation>
    </message>
    <message id="export_cancelled">
        <source>Export cancelled. Nothing was written.</source>
        <translation>Экспорт отменён. Ничего не записано.</translation>
    </message>
    <message id="backup_failed">
        <source>The automatic backup couldn't be written to %1: %2. Your notes are safe in the app; the next try is in an hour.</source>
        <translation>Не удалось записать автоматическую резервную копию в %1: %2. Ваши заметки в приложении в сохранности; следующая попытка через час.</translation>
    </message>
    <message id="restore_backup_before_failed">
        <source>Nothing was replaced: a backup of your current notes couldn't be written first (%1).</source>
        <translation>Ничего не заменено: не удалось сначала сохранить резервную копию текущих заметок (%1).</translation>
    </message>
    <message id="menu_export">
        <source>Export…</source>
        <translation>Экспорт…</translation>
    </message>
    <message id="menu_import">
        <source>Import…</source>
        <translation>Импорт…</translation>
    </message>
    <message id="menu_restore_backup">
        <source>Restore from Backup…</source>
        <translation>Восстановить из копии…</translation>
    </message>
    <message id="export_choice_title">
        <source>Export Notes</source>
        <translation>Экспорт заметок</translation>
    </message>
    <message id="export_choice_message">
        <source>A backup keeps everything and can be restored later; Markdown files open in any text editor.</source>
        <translation>Резервная копия хранит всё и позже может быть восстановлена; файлы Markdown открываются в любом текстовом редакторе.</translation>
    </message>
    <message id="export_as_backup">
        <source>Plovi.Notes Backup (.json)</source>
        <translation>Резервная копия Plovi.Notes (.json)</translation>
    </message>
    <message id="export_as_markdown">
        <source>Folder of Markdown Files</source>
        <translation>Папка с файлами Markdown</translation>
    </message>
    <message id="export_markdown_folder_title">
        <source>Choose a Folder for the Markdown Files</source>
        <translation>Выберите папку для файлов Markdown</translation>
    </message>
    <message id="import_choice_title">
        <source>Import Notes</source>
        <translation>Импорт заметок</translation>
    </message>
    <message id="import_choice_message">
        <source>Plovi.Notes backups, exports from Simplenote, Google Keep and Standard Notes, and Markdown or text files. You can also drop them on the window.</source>
        <translation>Резервные копии Plovi.Notes, экспорт из Simplenote, Google Keep и Standard Notes, а также файлы Markdown и текстовые файлы. Их можно и перетащить в окно.</translation>
    </message>
    <message id="import_choose_files">
        <source>Choose Files…</source>
        <translation>Выбрать файлы…</translation>
    </message>
    <message id="import_choose_folder">
        <source>Choose a Folder…</source>
        <translation>Выбрать папку…</translation>
    </message>
    <message id="import_folder_title">
        <source>Choose a Folder to Import</source>
        <translation>Выберите папку для импорта</translation>
    </message>
    <message id="filter_supported">
        <source>All supported</source>
        <translation>Все поддерживаемые</translation>
    </message>
    <message id="filter_exports">
        <source>Backups and exports</source>
        <translation>Резервные копии и экспорт</translation>
    </message>
    <message id="filter_text">
        <source>Markdown and text</source>
        <translation>Markdown и текст</translation>
    </message>
    <message id="filter_backup">
        <source>Plovi.Notes backups</source>
        <translation>Резервные копии Plovi.Notes</translation>
    </message>
    <message id="filter_all_files">
        <source>All files</source>
        <translation>Все файлы</translation>
    </message>
    <message id="restore_choose_backup">
        <source>Choose a Backup</source>
        <translation>Выберите резервную копию</translation>
    </message>
    <message id="restore_choice_title">
        <source>Restore from Backup</source>
        <translation>Восстановление из резервной копии</translation>
    </message>
    <message id="restore_choice_message">
        <source>How should the notes in %1 come back?</source>
        <translation>Как вернуть заметки из %1?</translation>
    </message>
    <message id="restore_merge">
        <source>Merge with My Notes</source>
        <translation>Объединить с моими заметками</translation>
    </message>
    <message id="restore_merge_detail">
        <source>Your notes stay; the backup's notes that are missing or changed are added.</source>
        <translation>Ваши заметки остаются; добавляются заметки из копии, которых нет или которые изменились.</translation>
    </message>
    <message id="restore_replace">
        <source>Replace All Notes</source>
        <translation>Заменить все заметки</translation>
    </message>
    <message id="restore_replace_detail">
        <source>Your current notes are first saved to the backups folder, then every note and category is replaced by the backup's.</source>
        <translation>Текущие заметки сначала сохраняются в папку резервных копий, затем все заметки и категории заменяются содержимым копии.</translation>
    </message>
    <message id="importing">
        <source>Importing…</source>
        <translation>Импорт…</translation>
    </message>
    <message id="exporting">
        <source>Exporting…</source>
        <translation>Экспорт…</translation>
    </message>
    <message id="restoring">
        <source>Restoring…</source>
        <translation>Восстановление…</translation>
    </message>
    <message id="transfer_saving">
        <source>Saving the notes; this can no longer be cancelled.</source>
        <translation>Заметки сохраняются; отменить это уже нельзя.</translation>
    </message>
    <message id="transfer_progress">
        <source>Progress</source>
        <translation>Ход выполнения</translation>
    </message>
    <message id="drop_to_import">
        <source>Drop to import</source>
        <translation>Отпустите, чтобы импортировать</translation>
    </message>
</context>
</TS>
