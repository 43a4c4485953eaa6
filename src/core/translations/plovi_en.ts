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
</context>
</TS>
