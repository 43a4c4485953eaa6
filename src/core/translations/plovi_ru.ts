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
</context>
</TS>
