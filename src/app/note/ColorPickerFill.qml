import QtQuick
import Plovi

// A rounded area filled with one colour, or with several blended from left to right, over a
// light checkerboard where asked, so that a colour's opacity shows. The colour picker's
// preview and the tracks of its sliders.
Canvas {
    id: fill

    // One colour fills the area; several make a left-to-right gradient through them.
    property var colors: []
    property bool checkered: false
    property real radius: 0
    // Side of a checkerboard square.
    property real cell: 6
    property color borderColor: Theme.separator
    // Set once the area has been drawn (a canvas draws only after its first frame).
    property bool painted: false

    Accessible.ignored: true

    onColorsChanged: requestPaint()
    onCheckeredChanged: requestPaint()
    onRadiusChanged: requestPaint()
    onBorderColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (width <= 0 || height <= 0)
            return
        const r = Math.min(radius, width / 2, height / 2)
        ctx.beginPath()
        ctx.roundedRect(0.5, 0.5, width - 1, height - 1, r, r)
        ctx.closePath()
        ctx.save()
        ctx.clip()
        if (checkered) {
            for (let x = 0, i = 0; x < width; x += cell, ++i) {
                for (let y = 0, j = 0; y < height; y += cell, ++j) {
                    ctx.fillStyle = (i + j) % 2 ? "#C8C8C8" : "#FFFFFF"
                    ctx.fillRect(x, y, cell, cell)
                }
            }
        }
        if (colors.length === 1) {
            ctx.fillStyle = colors[0]
        } else if (colors.length > 1) {
            const gradient = ctx.createLinearGradient(0, 0, width, 0)
            for (let k = 0; k < colors.length; ++k)
                gradient.addColorStop(k / (colors.length - 1), colors[k])
            ctx.fillStyle = gradient
        }
        if (colors.length > 0)
            ctx.fillRect(0, 0, width, height)
        ctx.restore()
        ctx.strokeStyle = borderColor
        ctx.lineWidth = 1
        ctx.stroke()
        painted = true
    }
}
