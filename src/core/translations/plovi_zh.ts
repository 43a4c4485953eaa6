<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="welcome_message">
        <source>Welcome to Plovi.Notes</source>
        <translation>欢迎使用 Plovi.Notes</translation>
    </message>
    <message id="add_note">
        <source>Add Note</source>
        <translation>添加笔记</translation>
    </message>
    <message id="add_category">
        <source>Add Category</source>
        <translation>添加类别</translation>
    </message>
    <message id="title">
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message id="content">
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message id="category">
        <source>Category</source>
        <translation>类别</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="edit_note">
        <source>Edit Note</source>
        <translation>编辑笔记</translation>
    </message>
    <message id="new_note">
        <source>New Note</source>
        <translation>新笔记</translation>
    </message>
    <message id="search">
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message id="all">
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message id="personal">
        <source>Personal</source>
        <translation>个人</translation>
    </message>
    <message id="work">
        <source>Work</source>
        <translation>工作</translation>
    </message>
    <message id="ideas">
        <source>Ideas</source>
        <translation>想法</translation>
    </message>
    <message id="other">
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="whats_new">
        <source>What's New</source>
        <translation>最新消息</translation>
    </message>
    <message id="visit_github">
        <source>Visit GitHub</source>
        <translation>访问 GitHub</translation>
    </message>
    <message id="got_it">
        <source>Got it!</source>
        <translation>知道了！</translation>
    </message>
    <message id="new_category">
        <source>New Category</source>
        <translation>新类别</translation>
    </message>
    <message id="category_name">
        <source>Category Name</source>
        <translation>类别名称</translation>
    </message>
    <message id="icon">
        <source>Icon</source>
        <translation>图标</translation>
    </message>
    <message id="color">
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message id="select_language">
        <source>Select Language</source>
        <translation>选择语言</translation>
    </message>
    <message id="save_failed_disk_full">
        <source>Couldn't save your changes: the disk is full. They are kept and will be saved when possible.</source>
        <translation>无法保存更改：磁盘已满。更改已保留，将在可以保存时保存。</translation>
    </message>
    <message id="save_failed_locked">
        <source>Couldn't save your changes: the notes file is in use by another program. They are kept and will be saved when possible.</source>
        <translation>无法保存更改：笔记文件正被其他程序使用。更改已保留，将在可以保存时保存。</translation>
    </message>
    <message id="save_failed_read_only">
        <source>Couldn't save your changes: the notes folder is read-only. They are kept and will be saved when possible.</source>
        <translation>无法保存更改：笔记文件夹为只读。更改已保留，将在可以保存时保存。</translation>
    </message>
    <message id="save_failed_disk_error">
        <source>Couldn't save your changes: the disk reported an error. They are kept and will be saved when possible.</source>
        <translation>无法保存更改：磁盘报告了错误。更改已保留，将在可以保存时保存。</translation>
    </message>
    <message id="cannot_save_disk_full">
        <source>The disk is full, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>磁盘已满，目前无法保存更改。您所做的更改都会保留，并在可以保存时保存。</translation>
    </message>
    <message id="cannot_save_locked">
        <source>The notes file is in use by another program, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>笔记文件正被其他程序使用，目前无法保存更改。您所做的更改都会保留，并在可以保存时保存。</translation>
    </message>
    <message id="cannot_save_read_only">
        <source>The notes folder is read-only, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>笔记文件夹为只读，目前无法保存更改。您所做的更改都会保留，并在可以保存时保存。</translation>
    </message>
    <message id="cannot_save_disk_error">
        <source>The disk reported an error, so changes can't be saved right now. Anything you change is kept and will be saved when possible.</source>
        <translation>磁盘报告了错误，目前无法保存更改。您所做的更改都会保留，并在可以保存时保存。</translation>
    </message>
    <message id="newer_version_read_only">
        <source>These notes were saved by a newer version of Plovi.Notes. You can read them here, but changes can't be saved and will be lost when you quit.</source>
        <translation>这些笔记由更新版本的 Plovi.Notes 保存。您可以在此阅读，但更改无法保存，退出时将丢失。</translation>
    </message>
    <message id="store_file_replaced">
        <source>The notes file was deleted or replaced by another program while the app had it open. Your notes and categories as shown here were saved to the file now in its place.</source>
        <translation>应用打开笔记文件期间，该文件被其他程序删除或替换。此处显示的笔记和类别已保存到现在位于该位置的文件中。</translation>
    </message>
    <message id="quit_unsaved_title">
        <source>Quit without saving?</source>
        <translation>不保存就退出？</translation>
    </message>
    <message id="quit_unsaved_lost">
        <source>If you quit now, these changes will be lost.</source>
        <translation>如果现在退出，这些更改将会丢失。</translation>
    </message>
    <message id="quit_stay">
        <source>Stay</source>
        <translation>不退出</translation>
    </message>
    <message id="quit_without_saving">
        <source>Quit Without Saving</source>
        <translation>退出且不保存</translation>
    </message>
    <message id="damaged_file_set_aside">
        <source>The notes file was damaged. It was set aside and kept as %1, and a new one was started.</source>
        <translation>笔记文件已损坏。它已被移到一旁并保存为 %1，并已新建一个文件。</translation>
    </message>
    <message id="notes_unreadable">
        <source>Some saved notes couldn't be read. A copy of them is kept.</source>
        <translation>部分已保存的笔记无法读取。已保留其副本。</translation>
    </message>
    <message id="categories_unreadable">
        <source>Saved categories couldn't be read. A copy of them is kept.</source>
        <translation>已保存的分类无法读取。已保留其副本。</translation>
    </message>
    <message id="recover">
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message id="recovered_result">
        <source>Recovered notes: %1, categories: %2. Couldn't be read: %3.</source>
        <translation>已恢复笔记：%1，分类：%2。无法读取：%3。</translation>
    </message>
    <message id="dismiss">
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
    <message id="note_deleted">
        <source>Note deleted</source>
        <translation>笔记已删除</translation>
    </message>
    <message id="undo">
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message id="tap_to_continue">
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message id="delete_note_named">
        <source>Delete note %1</source>
        <translation>删除笔记“%1”</translation>
    </message>
    <message id="more">
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message id="clear_search">
        <source>Clear search</source>
        <translation>清除搜索</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message id="unavailable">
        <source>Unavailable</source>
        <translation>不可用</translation>
    </message>
    <message id="categories">
        <source>Categories</source>
        <translation>类别</translation>
    </message>
    <message id="color_value">
        <source>%1, opacity %2%</source>
        <translation>%1，不透明度 %2%</translation>
    </message>
    <message id="note_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n 条笔记</numerusform>
        </translation>
    </message>
    <message id="searching_notes" numerus="yes">
        <source>Searching %1 of %2 notes…</source>
        <translation>
            <numerusform>正在搜索 %2 条笔记中的 %1 条…</numerusform>
        </translation>
    </message>
    <message id="expanded">
        <source>Expanded</source>
        <translation>已展开</translation>
    </message>
    <message id="collapsed">
        <source>Collapsed</source>
        <translation>已折叠</translation>
    </message>
    <message id="recently_deleted">
        <source>Recently Deleted</source>
        <translation>最近删除</translation>
    </message>
    <message id="days_left" numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>剩余 %n 天</numerusform>
        </translation>
    </message>
    <message id="restore">
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message id="restore_note_named">
        <source>Restore note %1</source>
        <translation>恢复笔记 %1</translation>
    </message>
    <message id="delete_now">
        <source>Delete Now</source>
        <translation>立即删除</translation>
    </message>
    <message id="delete_now_named">
        <source>Delete note %1 now</source>
        <translation>立即删除笔记 %1</translation>
    </message>
    <message id="delete_all">
        <source>Delete All</source>
        <translation>全部删除</translation>
    </message>
    <message id="delete_now_title">
        <source>Delete this note now?</source>
        <translation>立即删除此笔记？</translation>
    </message>
    <message id="delete_now_message">
        <source>“%1” will be deleted for good. This cannot be undone.</source>
        <translation>“%1”将被永久删除。此操作无法撤销。</translation>
    </message>
    <message id="delete_all_title" numerus="yes">
        <source>Delete %n notes now?</source>
        <translation>
            <numerusform>立即删除 %n 条笔记？</numerusform>
        </translation>
    </message>
    <message id="delete_all_message">
        <source>Every note in Recently Deleted will be deleted for good. This cannot be undone.</source>
        <translation>“最近删除”中的所有笔记都将被永久删除。此操作无法撤销。</translation>
    </message>
    <message id="no_deleted_notes">
        <source>No Recently Deleted Notes</source>
        <translation>没有最近删除的笔记</translation>
    </message>
    <message id="no_deleted_matches">
        <source>No deleted notes match the search</source>
        <translation>没有符合搜索条件的已删除笔记</translation>
    </message>
    <message id="deleted_kept_days" numerus="yes">
        <source>Deleted notes are kept here for %n days, then deleted for good.</source>
        <translation>
            <numerusform>已删除的笔记会在此保留 %n 天，之后将被永久删除。</numerusform>
        </translation>
    </message>
    <message id="deleted_kept_always">
        <source>Deleted notes are kept here until you delete them.</source>
        <translation>已删除的笔记会一直保留在此，直到您将其删除。</translation>
    </message>
    <message id="recently_deleted_unreadable">
        <source>The stored Recently Deleted list could not be read. It was kept as a backup, and deleting goes on working.</source>
        <translation>无法读取已存储的“最近删除”列表。它已作为备份保留，删除功能仍可正常使用。</translation>
    </message>
    <message id="deleted_note_count" numerus="yes">
        <source>%n deleted notes</source>
        <translation>
            <numerusform>%n 条已删除的笔记</numerusform>
        </translation>
    </message>
    <message id="note_restored">
        <source>Note restored</source>
        <translation>笔记已恢复</translation>
    </message>
    <message id="deleted_note_gone">
        <source>This note is no longer in Recently Deleted.</source>
        <translation>该笔记已不在“最近删除”中。</translation>
    </message>
    <message id="earlier_versions">
        <source>Earlier Versions</source>
        <translation>早期版本</translation>
    </message>
    <message id="versions">
        <source>Versions</source>
        <translation>版本</translation>
    </message>
    <message id="restore_this_version">
        <source>Restore This Version</source>
        <translation>恢复此版本</translation>
    </message>
    <message id="version_unreadable">
        <source>This version could not be read</source>
        <translation>无法读取此版本</translation>
    </message>
    <message id="version_today">
        <source>Today, %1</source>
        <translation>今天 %1</translation>
    </message>
    <message id="version_yesterday">
        <source>Yesterday, %1</source>
        <translation>昨天 %1</translation>
    </message>
    <message id="version_date_time">
        <source>%1, %2</source>
        <translation>%1 %2</translation>
    </message>
    <message id="no_earlier_versions">
        <source>No Earlier Versions</source>
        <translation>没有早期版本</translation>
    </message>
    <message id="version_restored">
        <source>Version restored</source>
        <translation>已恢复此版本</translation>
    </message>
    <message id="version_restore_failed">
        <source>This version could not be restored.</source>
        <translation>无法恢复此版本。</translation>
    </message>
    <message id="color_done">
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message id="color_swatches">
        <source>Standard colors</source>
        <translation>标准颜色</translation>
    </message>
    <message id="color_name_blue">
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message id="color_name_green">
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message id="color_name_orange">
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message id="color_name_red">
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message id="color_name_yellow">
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message id="color_name_pink">
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message id="color_name_purple">
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message id="color_name_indigo">
        <source>Indigo</source>
        <translation>靛蓝色</translation>
    </message>
    <message id="color_name_teal">
        <source>Teal</source>
        <translation>青色</translation>
    </message>
    <message id="color_name_brown">
        <source>Brown</source>
        <translation>棕色</translation>
    </message>
    <message id="color_name_gray">
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message id="color_name_black">
        <source>Black</source>
        <translation>黑色</translation>
    </message>
    <message id="color_hue">
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message id="color_saturation">
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message id="color_brightness">
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message id="color_opacity">
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message id="color_degrees" numerus="yes">
        <source>%n degrees</source>
        <translation>
            <numerusform>%n 度</numerusform>
        </translation>
    </message>
    <message id="color_percent">
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message id="color_hex">
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message id="color_hex_invalid">
        <source>Enter a color as #RRGGBB or #RRGGBBAA.</source>
        <translation>请按 #RRGGBB 或 #RRGGBBAA 的格式输入颜色。</translation>
    </message>
    <message id="undo_hint">
        <source>Press %1 to undo</source>
        <translation>按 %1 撤销</translation>
    </message>
    <message id="import_summary">
        <source>Imported %1 and %2; %3; %4</source>
        <translation>已导入 %1 和 %2；%3；%4</translation>
    </message>
    <message id="import_notes_count" numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n 条笔记</numerusform>
        </translation>
    </message>
    <message id="import_categories_count" numerus="yes">
        <source>%n categories</source>
        <translation>
            <numerusform>%n 个类别</numerusform>
        </translation>
    </message>
    <message id="import_already_count" numerus="yes">
        <source>%n already there</source>
        <translation>
            <numerusform>%n 条已存在</numerusform>
        </translation>
    </message>
    <message id="import_unreadable_count" numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n 个无法读取</numerusform>
        </translation>
    </message>
    <message id="import_first_unreadable">
        <source>Couldn't read: %1</source>
        <translation>无法读取：%1</translation>
    </message>
    <message id="import_front_matter" numerus="yes">
        <source>%n Markdown files had a header that couldn't be read and were imported as text, the first: %1</source>
        <translation>
            <numerusform>%n 个 Markdown 文件的文件头无法读取，已作为纯文本导入，第一个：%1</numerusform>
        </translation>
    </message>
    <message id="import_limit_file">
        <source>%1 is larger than %2 MB and was not read.</source>
        <translation>%1 大于 %2 MB，未读取。</translation>
    </message>
    <message id="import_limit_archive">
        <source>%1 unpacks to more than %2 MB; the import stopped there.</source>
        <translation>%1 解压后超过 %2 MB；导入在此停止。</translation>
    </message>
    <message id="import_limit_entries">
        <source>%1 holds more than %2 files; the import stopped there.</source>
        <translation>%1 包含超过 %2 个文件；导入在此停止。</translation>
    </message>
    <message id="import_not_saved_full">
        <source>Nothing was imported: the disk is full. Your notes are as they were.</source>
        <translation>未导入任何内容：磁盘已满。您的笔记保持原样。</translation>
    </message>
    <message id="import_not_saved_locked">
        <source>Nothing was imported: another program is using the notes file. Your notes are as they were.</source>
        <translation>未导入任何内容：笔记文件正被其他程序使用。您的笔记保持原样。</translation>
    </message>
    <message id="import_not_saved_readonly">
        <source>Nothing was imported: the notes file can't be written. Your notes are as they were.</source>
        <translation>未导入任何内容：无法写入笔记文件。您的笔记保持原样。</translation>
    </message>
    <message id="import_not_saved_error">
        <source>Nothing was imported: the notes couldn't be saved. Your notes are as they were.</source>
        <translation>未导入任何内容：无法保存笔记。您的笔记保持原样。</translation>
    </message>
    <message id="import_cancelled">
        <source>Import cancelled. Nothing was changed.</source>
        <translation>导入已取消。未做任何更改。</translation>
    </message>
    <message id="export_done" numerus="yes">
        <source>Exported %n notes to %1.</source>
        <translation>
            <numerusform>已将 %n 条笔记导出到 %1。</numerusform>
        </translation>
    </message>
    <message id="export_failed">
        <source>Couldn't export to %1: %2. Nothing was changed there.</source>
        <translation>无法导出到 %1：%2。该位置未做任何更改。</translation>
    </message>
    <message id="export_cancelled">
        <source>Export cancelled. Nothing was written.</source>
        <translation>导出已取消。未写入任何内容。</translation>
    </message>
    <message id="backup_failed">
        <source>The automatic backup couldn't be written to %1: %2. Your notes are safe in the app; the next try is in an hour.</source>
        <translation>无法将自动备份写入 %1：%2。您的笔记在应用中是安全的；一小时后再次尝试。</translation>
    </message>
    <message id="restore_backup_before_failed">
        <source>Nothing was replaced: a backup of your current notes couldn't be written first (%1).</source>
        <translation>未替换任何内容：无法先写入当前笔记的备份（%1）。</translation>
    </message>
    <message id="menu_export">
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message id="menu_import">
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message id="menu_restore_backup">
        <source>Restore from Backup…</source>
        <translation>从备份恢复…</translation>
    </message>
    <message id="export_choice_title">
        <source>Export Notes</source>
        <translation>导出笔记</translation>
    </message>
    <message id="export_choice_message">
        <source>A backup keeps everything and can be restored later; Markdown files open in any text editor.</source>
        <translation>备份会保存全部内容，以后可以恢复；Markdown 文件可以用任何文本编辑器打开。</translation>
    </message>
    <message id="export_as_backup">
        <source>Plovi.Notes Backup (.json)</source>
        <translation>Plovi.Notes 备份 (.json)</translation>
    </message>
    <message id="export_as_markdown">
        <source>Folder of Markdown Files</source>
        <translation>Markdown 文件文件夹</translation>
    </message>
    <message id="export_markdown_folder_title">
        <source>Choose a Folder for the Markdown Files</source>
        <translation>选择存放 Markdown 文件的文件夹</translation>
    </message>
    <message id="import_choice_title">
        <source>Import Notes</source>
        <translation>导入笔记</translation>
    </message>
    <message id="import_choice_message">
        <source>Plovi.Notes backups, exports from Simplenote, Google Keep and Standard Notes, and Markdown or text files. You can also drop them on the window.</source>
        <translation>Plovi.Notes 备份、Simplenote、Google Keep 和 Standard Notes 的导出文件，以及 Markdown 或文本文件。也可以将它们拖放到窗口中。</translation>
    </message>
    <message id="import_choose_files">
        <source>Choose Files…</source>
        <translation>选择文件…</translation>
    </message>
    <message id="import_choose_folder">
        <source>Choose a Folder…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message id="import_folder_title">
        <source>Choose a Folder to Import</source>
        <translation>选择要导入的文件夹</translation>
    </message>
    <message id="filter_supported">
        <source>All supported</source>
        <translation>所有支持的格式</translation>
    </message>
    <message id="filter_exports">
        <source>Backups and exports</source>
        <translation>备份和导出文件</translation>
    </message>
    <message id="filter_text">
        <source>Markdown and text</source>
        <translation>Markdown 和文本</translation>
    </message>
    <message id="filter_backup">
        <source>Plovi.Notes backups</source>
        <translation>Plovi.Notes 备份</translation>
    </message>
    <message id="filter_all_files">
        <source>All files</source>
        <translation>所有文件</translation>
    </message>
    <message id="restore_choose_backup">
        <source>Choose a Backup</source>
        <translation>选择备份</translation>
    </message>
    <message id="restore_choice_title">
        <source>Restore from Backup</source>
        <translation>从备份恢复</translation>
    </message>
    <message id="restore_choice_message">
        <source>How should the notes in %1 come back?</source>
        <translation>要如何恢复 %1 中的笔记？</translation>
    </message>
    <message id="restore_merge">
        <source>Merge with My Notes</source>
        <translation>与我的笔记合并</translation>
    </message>
    <message id="restore_merge_detail">
        <source>Your notes stay; the backup's notes that are missing or changed are added.</source>
        <translation>保留您的笔记；添加备份中缺少或已更改的笔记。</translation>
    </message>
    <message id="restore_replace">
        <source>Replace All Notes</source>
        <translation>替换所有笔记</translation>
    </message>
    <message id="restore_replace_detail">
        <source>Your current notes are first saved to the backups folder, then every note and category is replaced by the backup's.</source>
        <translation>当前笔记会先保存到备份文件夹，然后所有笔记和类别都会被备份中的内容替换。</translation>
    </message>
    <message id="importing">
        <source>Importing…</source>
        <translation>正在导入…</translation>
    </message>
    <message id="exporting">
        <source>Exporting…</source>
        <translation>正在导出…</translation>
    </message>
    <message id="restoring">
        <source>Restoring…</source>
        <translation>正在恢复…</translation>
    </message>
    <message id="transfer_saving">
        <source>Saving the notes; this can no longer be cancelled.</source>
        <translation>正在保存笔记；现在已无法取消。</translation>
    </message>
    <message id="transfer_progress">
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message id="drop_to_import">
        <source>Drop to import</source>
        <translation>松开即可导入</translation>
    </message>
</context>
</TS>
