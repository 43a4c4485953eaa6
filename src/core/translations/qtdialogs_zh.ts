<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of Qt Quick's own colour dialog that Qt's Chinese catalogues lack, by Qt's contexts. -->
<TS version="2.1" language="zh_CN">
<context>
    <name>ColorDialog</name>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>ColorInputs</name>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
</context>
</TS>
