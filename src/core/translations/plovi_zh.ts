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
</context>
</TS>
