<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="welcome_message">
        <source>Welcome to Plovi.Notes</source>
        <translation>Welcome to Plovi.Notes</translation>
    </message>
    <message id="add_note">
        <source>Add Note</source>
        <translation>Add Note</translation>
    </message>
    <message id="add_category">
        <source>Add Category</source>
        <translation>Add Category</translation>
    </message>
    <message id="title">
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message id="content">
        <source>Content</source>
        <translation>Content</translation>
    </message>
    <message id="category">
        <source>Category</source>
        <translation>Category</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="edit_note">
        <source>Edit Note</source>
        <translation>Edit Note</translation>
    </message>
    <message id="new_note">
        <source>New Note</source>
        <translation>New Note</translation>
    </message>
    <message id="search">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="all">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="personal">
        <source>Personal</source>
        <translation>Personal</translation>
    </message>
    <message id="work">
        <source>Work</source>
        <translation>Work</translation>
    </message>
    <message id="ideas">
        <source>Ideas</source>
        <translation>Ideas</translation>
    </message>
    <message id="other">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="whats_new">
        <source>What's New</source>
        <translation>What's New</translation>
    </message>
    <message id="visit_github">
        <source>Visit GitHub</source>
        <translation>Visit GitHub</translation>
    </message>
    <message id="got_it">
        <source>Got it!</source>
        <translation>Got it!</translation>
    </message>
    <message id="new_category">
        <source>New Category</source>
        <translation>New Category</translation>
    </message>
    <message id="category_name">
        <source>Category Name</source>
        <translation>Category Name</translation>
    </message>
    <message id="icon">
        <source>Icon</source>
        <translation>Icon</translation>
    </message>
    <message id="color">
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message id="select_language">
        <source>Select Language</source>
        <translation>Select Language</translation>
    </message>
    <message id="save_failed_disk_full">
        <source>Couldn't save your changes: the disk is full. They are kept and will be saved when possible.</source>
        <translation>Couldn't save your changes: the disk is full. They are kept and will be saved when possible.</translation>
    </message>
    <message id="save_failed_locked">
        <source>Couldn't save your changes: the notes file is in use by another program. They are kept and will be saved when possible.</source>
        <translation>Couldn't save your changes: the notes file is in use by another program. They are kept and will be saved when possible.</translation>
    </message>
    <message id="save_failed_read_only">
        <source>Couldn't save your changes: the notes folder is read-only. They are kept and will be saved when possible.</source>
        <translation>Couldn't save your changes: the notes folder is read-only. They are kept and will be saved when possible.</translation>
    </message>
    <message id="save_failed_disk_error">
        <source>Couldn't save your changes: the disk reported an error. They are kept and will be saved when possible.</source>
        <translation>Couldn't save your changes: the disk reported an error. They are kept and will be saved when possible.</translation>
    </message>
    <message id="cannot_save_disk_full">
        <source>The disk is full, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>The disk is full, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</translation>
    </message>
    <message id="cannot_save_locked">
        <source>The notes file is in use by another program, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>The notes file is in use by another program, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</translation>
    </message>
    <message id="cannot_save_read_only">
        <source>The notes folder is read-only, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>The notes folder is read-only, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</translation>
    </message>
    <message id="cannot_save_disk_error">
        <source>The disk reported an error, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>The disk reported an error, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</translation>
    </message>
    <message id="newer_version_read_only">
        <source>These notes were saved by a newer version of Plovi.Notes. You can read them here, but changes can't be saved and will be lost when you quit.</source>
        <translation>These notes were saved by a newer version of Plovi.Notes. You can read them here, but changes can't be saved and will be lost when you quit.</translation>
    </message>
    <message id="store_file_replaced">
        <source>The notes file was deleted or replaced by another program while the app had it open. Your notes and categories as shown here were saved to the file now in its place.</source>
        <translation>The notes file was deleted or replaced by another program while the app had it open. Your notes and categories as shown here were saved to the file now in its place.</translation>
    </message>
    <message id="quit_unsaved_title">
        <source>Quit without saving?</source>
        <translation>Quit without saving?</translation>
    </message>
    <message id="quit_unsaved_lost">
        <source>If you quit now, these changes will be lost.</source>
        <translation>If you quit now, these changes will be lost.</translation>
    </message>
    <message id="quit_stay">
        <source>Stay</source>
        <translation>Stay</translation>
    </message>
    <message id="quit_without_saving">
        <source>Quit Without Saving</source>
        <translation>Quit Without Saving</translation>
    </message>
    <message id="damaged_file_set_aside">
        <source>The notes file was damaged. It was set aside and kept as %1, and a new one was started.</source>
        <translation>The notes file was damaged. It was set aside and kept as %1, and a new one was started.</translation>
    </message>
    <message id="notes_unreadable">
        <source>Some saved notes couldn't be read. A copy of them is kept.</source>
        <translation>Some saved notes couldn't be read. A copy of them is kept.</translation>
    </message>
    <message id="categories_unreadable">
        <source>Saved categories couldn't be read. A copy of them is kept.</source>
        <translation>Saved categories couldn't be read. A copy of them is kept.</translation>
    </message>
    <message id="recover">
        <source>Recover</source>
        <translation>Recover</translation>
    </message>
    <message id="recovered_result">
        <source>Recovered notes: %1, categories: %2. Couldn't be read: %3.</source>
        <translation>Recovered notes: %1, categories: %2. Couldn't be read: %3.</translation>
    </message>
    <message id="dismiss">
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="note_deleted">
        <source>Note deleted</source>
        <translation>Note deleted</translation>
    </message>
    <message id="undo">
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message id="tap_to_continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="delete_note_named">
        <source>Delete note %1</source>
        <translation>Delete note %1</translation>
    </message>
    <message id="more">
        <source>More</source>
        <translation>More</translation>
    </message>
    <message id="clear_search">
        <source>Clear search</source>
        <translation>Clear search</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="unavailable">
        <source>Unavailable</source>
        <translation>Unavailable</translation>
    </message>
    <message id="categories">
        <source>Categories</source>
        <translation>Categories</translation>
    </message>
    <message id="color_value">
        <source>%1, opacity %2%</source>
        <translation>%1, opacity %2%</translation>
    </message>
    <message id="note_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n note</numerusform>
            <numerusform>%n notes</numerusform>
        </translation>
    </message>
    <message id="searching_notes" numerus="yes">
        <source>Searching %1 of %2 notes…</source>
        <translation>
            <numerusform>Searching %1 of %2 note…</numerusform>
            <numerusform>Searching %1 of %2 notes…</numerusform>
        </translation>
    </message>
    <message id="expanded">
        <source>Expanded</source>
        <translation>Expanded</translation>
    </message>
    <message id="collapsed">
        <source>Collapsed</source>
        <translation>Collapsed</translation>
    </message>
    <message id="recently_deleted">
        <source>Recently Deleted</source>
        <translation>Recently Deleted</translation>
    </message>
    <message id="days_left" numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
    <message id="restore">
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message id="restore_note_named">
        <source>Restore note %1</source>
        <translation>Restore note %1</translation>
    </message>
    <message id="delete_now">
        <source>Delete Now</source>
        <translation>Delete Now</translation>
    </message>
    <message id="delete_now_named">
        <source>Delete note %1 now</source>
        <translation>Delete note %1 now</translation>
    </message>
    <message id="delete_all">
        <source>Delete All</source>
        <translation>Delete All</translation>
    </message>
    <message id="delete_now_title">
        <source>Delete this note now?</source>
        <translation>Delete this note now?</translation>
    </message>
    <message id="delete_now_message">
        <source>“%1” will be deleted for good. This cannot be undone.</source>
        <translation>“%1” will be deleted for good. This cannot be undone.</translation>
    </message>
    <message id="delete_all_title" numerus="yes">
        <source>Delete %n notes now?</source>
        <translation>
            <numerusform>Delete %n note now?</numerusform>
            <numerusform>Delete %n notes now?</numerusform>
        </translation>
    </message>
    <message id="delete_all_message">
        <source>Every note in Recently Deleted will be deleted for good. This cannot be undone.</source>
        <translation>Every note in Recently Deleted will be deleted for good. This cannot be undone.</translation>
    </message>
    <message id="no_deleted_notes">
        <source>No Recently Deleted Notes</source>
        <translation>No Recently Deleted Notes</translation>
    </message>
    <message id="no_deleted_matches">
        <source>No deleted notes match the search</source>
        <translation>No deleted notes match the search</translation>
    </message>
    <message id="deleted_kept_days" numerus="yes">
        <source>Deleted notes are kept here for %n days, then deleted for good.</source>
        <translation>
            <numerusform>Deleted notes are kept here for %n day, then deleted for good.</numerusform>
            <numerusform>Deleted notes are kept here for %n days, then deleted for good.</numerusform>
        </translation>
    </message>
    <message id="deleted_kept_always">
        <source>Deleted notes are kept here until you delete them.</source>
        <translation>Deleted notes are kept here until you delete them.</translation>
    </message>
    <message id="recently_deleted_unreadable">
        <source>The stored Recently Deleted list could not be read. It was kept as a backup, and deleting goes on working.</source>
        <translation>The stored Recently Deleted list could not be read. It was kept as a backup, and deleting goes on working.</translation>
    </message>
    <message id="deleted_note_count" numerus="yes">
        <source>%n deleted notes</source>
        <translation>
            <numerusform>%n deleted note</numerusform>
            <numerusform>%n deleted notes</numerusform>
        </translation>
    </message>
    <message id="note_restored">
        <source>Note restored</source>
        <translation>Note restored</translation>
    </message>
    <message id="deleted_note_gone">
        <source>This note is no longer in Recently Deleted.</source>
        <translation>This note is no longer in Recently Deleted.</translation>
    </message>
    <message id="earlier_versions">
        <source>Earlier Versions</source>
        <translation>Earlier Versions</translation>
    </message>
    <message id="versions">
        <source>Versions</source>
        <translation>Versions</translation>
    </message>
    <message id="restore_this_version">
        <source>Restore This Version</source>
        <translation>Restore This Version</translation>
    </message>
    <message id="version_unreadable">
        <source>This version could not be read</source>
        <translation>This version could not be read</translation>
    </message>
    <message id="version_today">
        <source>Today, %1</source>
        <translation>Today, %1</translation>
    </message>
    <message id="version_yesterday">
        <source>Yesterday, %1</source>
        <translation>Yesterday, %1</translation>
    </message>
    <message id="version_date_time">
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message id="no_earlier_versions">
        <source>No Earlier Versions</source>
        <translation>No Earlier Versions</translation>
    </message>
    <message id="version_restored">
        <source>Version restored</source>
        <translation>Version restored</translation>
    </message>
    <message id="version_restore_failed">
        <source>This version could not be restored.</source>
        <translation>This version could not be restored.</translation>
    </message>
    <message id="color_done">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="color_swatches">
        <source>Standard colors</source>
        <translation>Standard colors</translation>
    </message>
    <message id="color_name_blue">
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message id="color_name_green">
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message id="color_name_orange">
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message id="color_name_red">
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message id="color_name_yellow">
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message id="color_name_pink">
        <source>Pink</source>
        <translation>Pink</translation>
    </message>
    <message id="color_name_purple">
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message id="color_name_indigo">
        <source>Indigo</source>
        <translation>Indigo</translation>
    </message>
    <message id="color_name_teal">
        <source>Teal</source>
        <translation>Teal</translation>
    </message>
    <message id="color_name_brown">
        <source>Brown</source>
        <translation>Brown</translation>
    </message>
    <message id="color_name_gray">
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message id="color_name_black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="color_hue">
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message id="color_saturation">
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message id="color_brightness">
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="color_opacity">
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message id="color_degrees" numerus="yes">
        <source>%n degrees</source>
        <translation>
            <numerusform>%n degree</numerusform>
            <numerusform>%n degrees</numerusform>
        </translation>
    </message>
    <message id="color_percent">
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message id="color_hex">
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message id="color_hex_invalid">
        <source>Enter a color as #RRGGBB or #RRGGBBAA.</source>
        <translation>Enter a color as #RRGGBB or #RRGGBBAA.</translation>
    </message>
    <message id="undo_hint">
        <source>Press %1 to undo</source>
        <translation>Press %1 to undo</translation>
    </message>
    <message id="import_summary">
        <source>Imported %1 and %2; %3; %4</source>
        <translation>Imported %1 and %2; %3; %4</translation>
    </message>
    <message id="import_notes_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n note</numerusform>
            <numerusform>%n notes</numerusform>
        </translation>
    </message>
    <message id="import_categories_count" numerus="yes">
        <source>%n categories</source>
        <translation>
            <numerusform>%n category</numerusform>
            <numerusform>%n categories</numerusform>
        </translation>
    </message>
    <message id="import_already_count" numerus="yes">
        <source>%n already there</source>
        <translation>
            <numerusform>%n already there</numerusform>
            <numerusform>%n already there</numerusform>
        </translation>
    </message>
    <message id="import_unreadable_count" numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n could not be read</numerusform>
            <numerusform>%n could not be read</numerusform>
        </translation>
    </message>
    <message id="import_first_unreadable">
        <source>Couldn't read: %1</source>
        <translation>Couldn't read: %1</translation>
    </message>
    <message id="import_front_matter" numerus="yes">
        <source>%n Markdown files had a header that couldn't be read and were imported as text, the first: %1</source>
        <translation>
            <numerusform>%n Markdown file had a header that couldn't be read and was imported as text: %1</numerusform>
            <numerusform>%n Markdown files had a header that couldn't be read and were imported as text, the first: %1</numerusform>
        </translation>
    </message>
    <message id="import_limit_file">
        <source>%1 is larger than %2 MB and was not read.</source>
        <translation>%1 is larger than %2 MB and was not read.</translation>
    </message>
    <message id="import_limit_archive">
        <source>%1 unpacks to more than %2 MB; the import stopped there.</source>
        <translation>%1 unpacks to more than %2 MB; the import stopped there.</translation>
    </message>
    <message id="import_limit_entries">
        <source>%1 holds more than %2 files; the import stopped there.</source>
        <translation>%1 holds more than %2 files; the import stopped there.</translation>
    </message>
    <message id="import_not_saved_full">
        <source>Nothing was imported: the disk is full. Your notes are as they were.</source>
        <translation>Nothing was imported: the disk is full. Your notes are as they were.</translation>
    </message>
    <message id="import_not_saved_locked">
        <source>Nothing was imported: another program is using the notes file. Your notes are as they were.</source>
        <translation>Nothing was imported: another program is using the notes file. Your notes are as they were.</translation>
    </message>
    <message id="import_not_saved_readonly">
        <source>Nothing was imported: the notes file can't be written. Your notes are as they were.</source>
        <translation>Nothing was imported: the notes file can't be written. Your notes are as they were.</translation>
    </message>
    <message id="import_not_saved_error">
        <source>Nothing was imported: the notes couldn't be saved. Your notes are as they were.</source>
        <translation>Nothing was imported: the notes couldn't be saved. Your notes are as they were.</translation>
    </message>
    <message id="import_cancelled">
        <source>Import cancelled. Nothing was changed.</source>
        <translation>Import cancelled. Nothing was changed.</translation>
    </message>
    <message id="export_done" numerus="yes">
        <source>Exported %n notes to %1.</source>
        <translation>
            <numerusform>Exported %n note to %1.</numerusform>
            <numerusform>Exported %n notes to %1.</numerusform>
        </translation>
    </message>
    <message id="export_failed">
        <source>Couldn't export to %1: %2. Nothing was changed there.</source>
        <translation>Couldn't export to %1: %2. Nothing was changed there.</translation>
    </message>
    <message id="export_cancelled">
        <source>Export cancelled. Nothing was written.</source>
        <translation>Export cancelled. Nothing was written.</translation>
    </message>
    <message id="backup_failed">
        <source>The automatic backup couldn't be written to %1: %2. Your notes are safe in the app; the next try is in an hour.</source>
        <translation>The automatic backup couldn't be written to %1: %2. Your notes are safe in the app; the next try is in an hour.</translation>
    </message>
    <message id="restore_backup_before_failed">
        <source>Nothing was replaced: a backup of your current notes couldn't be written first (%1).</source>
        <translation>Nothing was replaced: a backup of your current notes couldn't be written first (%1).</translation>
    </message>
    <message id="menu_export">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="menu_import">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="menu_restore_backup">
        <source>Restore from Backup…</source>
        <translation>Restore from Backup…</translation>
    </message>
    <message id="export_choice_title">
        <source>Export Notes</source>
        <translation>Export Notes</translation>
    </message>
    <message id="export_choice_message">
        <source>A backup keeps everything and can be restored later; Markdown files open in any text editor.</source>
        <translation>A backup keeps everything and can be restored later; Markdown files open in any text editor.</translation>
    </message>
    <message id="export_as_backup">
        <source>Plovi.Notes Backup (.json)</source>
        <translation>Plovi.Notes Backup (.json)</translation>
    </message>
    <message id="export_as_markdown">
        <source>Folder of Markdown Files</source>
        <translation>Folder of Markdown Files</translation>
    </message>
    <message id="export_markdown_folder_title">
        <source>Choose a Folder for the Markdown Files</source>
        <translation>Choose a Folder for the Markdown Files</translation>
    </message>
    <message id="import_choice_title">
        <source>Import Notes</source>
        <translation>Import Notes</translation>
    </message>
    <message id="import_choice_message">
        <source>Plovi.Notes backups, exports from Simplenote, Google Keep and Standard Notes, and Markdown or text files. You can also drop them on the window.</source>
        <translation>Plovi.Notes backups, exports from Simplenote, Google Keep and Standard Notes, and Markdown or text files. You can also drop them on the window.</translation>
    </message>
    <message id="import_choose_files">
        <source>Choose Files…</source>
        <translation>Choose Files…</translation>
    </message>
    <message id="import_choose_folder">
        <source>Choose a Folder…</source>
        <translation>Choose a Folder…</translation>
    </message>
    <message id="import_folder_title">
        <source>Choose a Folder to Import</source>
        <translation>Choose a Folder to Import</translation>
    </message>
    <message id="filter_supported">
        <source>All supported</source>
        <translation>All supported</translation>
    </message>
    <message id="filter_exports">
        <source>Backups and exports</source>
        <translation>Backups and exports</translation>
    </message>
    <message id="filter_text">
        <source>Markdown and text</source>
        <translation>Markdown and text</translation>
    </message>
    <message id="filter_backup">
        <source>Plovi.Notes backups</source>
        <translation>Plovi.Notes backups</translation>
    </message>
    <message id="filter_all_files">
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message id="restore_choose_backup">
        <source>Choose a Backup</source>
        <translation>Choose a Backup</translation>
    </message>
    <message id="restore_choice_title">
        <source>Restore from Backup</source>
        <translation>Restore from Backup</translation>
    </message>
    <message id="restore_choice_message">
        <source>How should the notes in %1 come back?</source>
        <translation>How should the notes in %1 come back?</translation>
    </message>
    <message id="restore_merge">
        <source>Merge with My Notes</source>
        <translation>Merge with My Notes</translation>
    </message>
    <message id="restore_merge_detail">
        <source>Your notes stay; the backup's notes that are missing or changed are added.</source>
        <translation>Your notes stay; the backup's notes that are missing or changed are added.</translation>
    </message>
    <message id="restore_replace">
        <source>Replace All Notes</source>
        <translation>Replace All Notes</translation>
    </message>
    <message id="restore_replace_detail">
        <source>Your current notes are first saved to the backups folder, then every note and category is replaced by the backup's.</source>
        <translation>Your current notes are first saved to the backups folder, then every note and category is replaced by the backup's.</translation>
    </message>
    <message id="importing">
        <source>Importing…</source>
        <translation>Importing…</translation>
    </message>
    <message id="exporting">
        <source>Exporting…</source>
        <translation>Exporting…</translation>
    </message>
    <message id="restoring">
        <source>Restoring…</source>
        <translation>Restoring…</translation>
    </message>
    <message id="transfer_saving">
        <source>Saving the notes; this can no longer be cancelled.</source>
        <translation>Saving the notes; this can no longer be cancelled.</translation>
    </message>
    <message id="transfer_progress">
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message id="drop_to_import">
        <source>Drop to import</source>
        <translation>Drop to import</translation>
    </message>
</context>
</TS>
