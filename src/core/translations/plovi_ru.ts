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
</context>
</TS>
