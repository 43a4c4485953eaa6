<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of Qt Quick's own colour dialog that Qt's Russian catalogues lack, by Qt's contexts. -->
<TS version="2.1" language="ru_RU">
<context>
    <name>ColorDialog</name>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
</context>
<context>
    <name>ColorInputs</name>
    <message>
        <source>Hex</source>
        <translation>HEX</translation>
    </message>
</context>
</TS>
