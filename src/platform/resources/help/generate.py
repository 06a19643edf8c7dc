#!/usr/bin/env python3
# Writes the help pages, the contents and index pages and help.qrc from the
# page texts below into the folder it is given (the build runs it). Edit the
# texts here; the HTML files are its output. Each page names the help contexts that open it; help.qrc
# gives every context an alias "context-<n>.html" of its page.
import html
import os
import re
import sys

P = []


def page(f, t, ctx, sec, body):
    P.append((f, t, ctx, sec, body))


page("main-window", "The main window", [23], "Windows", """
<p>Lumarbo shows everything in one main window. Inside it each open picture has its own
<b>document window</b>, which you can move, resize, maximise or close like any window.
Around them are the menus, two tool bars, the floating panes and the status bar.</p>
<ul>
<li>The <a href="menus.html">menu bar</a>: File, Edit, View, Image, Effects, Layers, Select and Help.</li>
<li>The <a href="standard-toolbar.html">Standard tool bar</a> with the everyday commands and the
<a href="tools-toolbar.html">Tools bar</a> with every painting, selecting and drawing tool.</li>
<li>The floating panes: <a href="tool-properties.html">Tool Properties</a>,
<a href="brush-tip-tab.html">Brush Tip</a>, <a href="layer-manager.html">Layer Manager</a>,
<a href="colour-tab.html">Color</a>, <a href="navigator.html">Navigator</a> and
<a href="animation-tab.html">Animation</a>. Drag a pane by its title to move it; the View menu shows or hides each one.</li>
<li>The status bar at the bottom shows a hint for the menu item or button under the pointer, the
pointer's position in the picture and the progress of long operations.</li>
</ul>
<p>Press <b>Tab</b> to hide all visible panes and press it again to bring them back. The window's
place and size and the layout of the bars are remembered for the next start.</p>
<p>To get help on a part of the window, click the <b>?</b> button at the end of the Standard tool bar
and then click the bar or pane you want to know about.</p>
""")

page("menus", "Menus", [], "Windows", """
<p>Every command of the program is in one of its menus:</p>
<ul>
<li><a href="menu-file.html">File</a>: new, open, save, export, print, scan, preferences.</li>
<li><a href="menu-edit.html">Edit</a>: undo and redo, cut, copy, paste and clear.</li>
<li><a href="menu-view.html">View</a>: zoom, rulers, grid, panes and tool bars.</li>
<li><a href="menu-image.html">Image</a>: size, canvas, rotation, flips, cropping, histogram and plug-in filters.</li>
<li><a href="menu-effects.html">Effects</a>: colour adjustments, distortions, blurs, edges, noise, rendering and more.</li>
<li><a href="menu-layers.html">Layers</a>: adding, ordering, merging layers and their masks and effects.</li>
<li><a href="menu-select.html">Select</a>: select all, deselect, invert, grow and shrink the selection.</li>
<li><a href="menu-help.html">Help</a>: these pages and the program's version.</li>
</ul>
""")

page("menu-file", "File menu", [], "Menus", """
<table>
<tr><td><b>New...</b> (Ctrl+N)</td><td>Makes a new picture: see <a href="new-image.html">New Image</a>.</td></tr>
<tr><td><b>Open...</b> (Ctrl+O)</td><td>Opens pictures and Lumarbo documents: see <a href="open.html">Open</a>.</td></tr>
<tr><td><b>Close</b></td><td>Closes the active document window; a changed picture asks whether to save it first.</td></tr>
<tr><td><b>Save</b>, <b>Save As...</b></td><td>Save the Lumarbo document (<code>.vkp</code>), which keeps layers, text, masks, layer effects, frames, image maps and slices. A picture opened from another format asks for the document's name first.</td></tr>
<tr><td><b>Save Original</b>, <b>Save Original As...</b></td><td>Write the flattened picture back in its own format: see <a href="save-original.html">Save Original As</a>.</td></tr>
<tr><td><b>Export...</b></td><td>Writes the flattened picture in another format: see <a href="export.html">Export</a>.</td></tr>
<tr><td><b>Export Optimizer...</b></td><td>Compares up to four formats and their file sizes side by side: see <a href="export-optimizer.html">Export Optimizer</a>.</td></tr>
<tr><td><b>Preview in Browser</b></td><td>Writes the picture (with its image map or slices) as a web page into a private temporary folder and opens it in your web browser.</td></tr>
<tr><td><b>Print...</b> (Ctrl+P)</td><td>Prints: see <a href="print.html">Print</a>.</td></tr>
<tr><td><b>Print Preview</b></td><td>Shows the printed sheets: see <a href="print-preview.html">Print Preview</a>.</td></tr>
<tr><td><b>Select Source...</b>, <b>Acquire</b></td><td>Choose a scanner and scan a picture: see <a href="acquire.html">Scanning</a>.</td></tr>
<tr><td><b>Preferences...</b></td><td>Sets the program's options: see <a href="preferences.html">Preferences</a>.</td></tr>
<tr><td><b>Exit</b></td><td>Closes every window and ends the program, asking about unsaved changes.</td></tr>
</table>
<p>Saving always writes a new file beside the old one and replaces the old file only when the
new one is complete, so a failed save never damages what you had.</p>
""")

page("menu-edit", "Edit menu", [], "Menus", """
<table>
<tr><td><b>Undo</b> (Ctrl+Z), <b>Redo</b> (Ctrl+Y or Ctrl+Shift+Z)</td><td>Take back or repeat the last change; the menu names the step. Every change can be undone.</td></tr>
<tr><td><b>Cut</b> (Ctrl+X), <b>Copy</b> (Ctrl+C)</td><td>Put the selected pixels of the current layer (or the whole layer when nothing is selected) on the clipboard; Cut also clears them.</td></tr>
<tr><td><b>Copy Merged</b> (Ctrl+Shift+C)</td><td>Copies what you see: all visible layers flattened together.</td></tr>
<tr><td><b>Paste &gt; As New Image</b> (Ctrl+V)</td><td>Opens the clipboard's picture as a new document.</td></tr>
<tr><td><b>Paste &gt; As New Layer</b> (Ctrl+L)</td><td>Adds it as a new layer of the active picture.</td></tr>
<tr><td><b>Paste &gt; Into Selection</b> (Ctrl+Shift+L)</td><td>Places it inside the selection.</td></tr>
<tr><td><b>Clear</b> (Del)</td><td>Makes the selected pixels transparent (or fills them with the background colour where the layer has no transparency).</td></tr>
</table>
<p>Copies go on the desktop clipboard with transparency and as BMP and PNG, so other programs can
paste them; pictures copied in other programs can be pasted here.</p>
""")

page("menu-view", "View menu", [], "Menus", """
<ul>
<li><b>Normal Viewing (1:1)</b> shows one screen pixel per picture pixel. <b>Zoom In</b> and
<b>Zoom Out</b> offer fixed ratios; <b>Zoom Next</b> and <b>Zoom Previous</b> step through them;
<b>Zoom to Fit</b> fits the whole picture in its window. The <a href="tool-zoom.html">Zoom tool</a>
and the <a href="navigator.html">Navigator</a> zoom too.</li>
<li><b>Rulers</b> shows rulers along the document window in the unit chosen in
<a href="preferences.html">Preferences</a>; <b>Grid</b> draws the snap grid over the picture.</li>
<li>The tab items show or hide each pane: <a href="tool-properties.html">Tool Properties</a>,
<a href="brush-tip-tab.html">Brush Tip</a>, <a href="layer-manager.html">Layer Manager</a>,
<a href="colour-tab.html">Color</a>, <a href="navigator.html">Navigator</a> and
<a href="animation-tab.html">Animation</a> (only for animations).</li>
<li><b>Standard Toolbar</b> and <b>Tools Toolbar</b> show or hide the two tool bars.</li>
</ul>
""")

page("menu-image", "Image menu", [], "Menus", """
<table>
<tr><td><b>Image Size...</b></td><td>Resamples the picture to a new size or resolution: see <a href="image-size.html">Image Size</a>.</td></tr>
<tr><td><b>Canvas Size...</b></td><td>Adds or cuts away space around the picture: see <a href="canvas-size.html">Canvas Size</a>.</td></tr>
<tr><td><b>Rotate...</b></td><td>Turns the picture, layer or selection: see <a href="rotate.html">Rotate</a>.</td></tr>
<tr><td><b>Flip Horizontal</b>, <b>Flip Vertical</b></td><td>Mirror the whole image, the current layer or the selection.</td></tr>
<tr><td><b>Crop to Selection</b></td><td>Cuts the picture down to the rectangle around the selection.</td></tr>
<tr><td><b>Histogram...</b></td><td>Shows how the picture's brightness and colours are spread: see <a href="histogram.html">Histogram</a>.</td></tr>
<tr><td><b>Plugin Filters</b></td><td>Runs the filter plug-ins that were found: see <a href="plugin-filters.html">Plug-in filters</a>.</td></tr>
</table>
""")

page("menu-effects", "Effects menu", [], "Menus", """
<p>The Effects menu changes the pixels of the current layer (or of its mask while the mask is being
edited), within the selection when there is one. Each change is one undo step. The effects are
grouped in sub-menus: Adjust, Distort, Blur, Edge, Noise, Render and Other. Items ending in
"..." open a dialog with a preview; the others run at once.</p>
<p>The <a href="effects.html">Effects Gallery</a> lists every effect with what it does.</p>
""")

page("menu-layers", "Layers menu", [], "Menus", """
<table>
<tr><td><b>New...</b></td><td>Adds an empty layer above the current one and opens its <a href="layer-properties.html">properties</a>.</td></tr>
<tr><td><b>Duplicate</b>, <b>Delete</b></td><td>Copy or remove the current layer.</td></tr>
<tr><td><b>Properties...</b></td><td>Name, opacity, blend mode and more: see <a href="layer-properties.html">Layer Properties</a>.</td></tr>
<tr><td><b>Bevel...</b>, <b>Drop Shadow...</b></td><td>Layer effects that follow the layer's shape: see <a href="layer-effects.html">Bevel and Drop Shadow</a>.</td></tr>
<tr><td><b>Layer Mask</b></td><td>Adds a mask that reveals or hides parts of the layer without erasing them: <b>Reveal All</b>, <b>Hide All</b>, <b>Reveal Selection</b>, <b>Hide Selection</b>; then <b>Edit Mask</b> to paint on it (white reveals, black hides), <b>View Mask</b> to see it, <b>Disable Mask</b> to switch it off for a while, <b>Merge Mask</b> to apply it for good and <b>Delete Mask</b> to drop it.</td></tr>
<tr><td><b>Merge Down</b>, <b>Merge Visible</b>, <b>Merge All</b></td><td>Flatten the current layer into the one below, all visible layers, or every layer.</td></tr>
<tr><td><b>Bring to Top</b>, <b>Send to Bottom</b>, <b>Move Up</b>, <b>Move Down</b></td><td>Change the stacking order.</td></tr>
</table>
<p>The <a href="layer-manager.html">Layer Manager</a> pane does most of these with the mouse.</p>
""")

page("menu-select", "Select menu", [], "Menus", """
<table>
<tr><td><b>Select All</b> (Ctrl+A)</td><td>Selects the whole picture.</td></tr>
<tr><td><b>Deselect</b> (Ctrl+D)</td><td>Removes the selection; tools and effects then work on the whole layer.</td></tr>
<tr><td><b>Invert</b> (Ctrl+Shift+I)</td><td>Selects what was not selected.</td></tr>
<tr><td><b>Contract...</b>, <b>Expand...</b>, <b>Feather...</b></td><td>Shrink, grow or soften the selection's edge by a number of pixels: see <a href="select-modify.html">Contract, Expand and Feather</a>.</td></tr>
<tr><td><b>Grow</b></td><td>Adds the neighbouring pixels of similar colour, with the <a href="tool-magic-wand.html">Magic Wand</a>'s tolerance.</td></tr>
<tr><td><b>Similar</b></td><td>Adds every pixel of similar colour anywhere in the layer.</td></tr>
<tr><td><b>Show Marquee</b></td><td>Shows or hides the moving outline around the selection.</td></tr>
</table>
<p>The selection tools are described in <a href="tool-select.html">Select</a>,
<a href="tool-shape-select.html">Shape Selection</a> and <a href="tool-magic-wand.html">Magic Wand</a>.</p>
""")

page("menu-help", "Help menu", [], "Menus", """
<ul>
<li><b>Contents</b> opens these help pages at the <a href="contents.html">contents</a>.</li>
<li><b>Index</b> opens the <a href="index.html">index</a> of every topic.</li>
<li><b>Effects Gallery</b> opens the <a href="effects.html">list of effects</a>.</li>
<li>Web-site items, when your settings list any, open their page in your web browser.</li>
<li><b>About Lumarbo...</b> shows the program's version: see <a href="about.html">About</a>.</li>
</ul>
<p>Every dialog with a <b>Help</b> button opens its own page here, and the help window can be used
while that dialog stays open. The help window has <b>Back</b>, <b>Forward</b>, <b>Contents</b>,
<b>Index</b> and <b>Close</b> buttons.</p>
""")

page("standard-toolbar", "Standard tool bar", [14], "Windows", """
<p>The Standard tool bar holds the everyday commands: <b>New</b>, <b>Open</b>, <b>Save</b> and
<b>Print</b>; <b>Cut</b>, <b>Copy</b> and <b>Paste</b>; <b>Undo</b> and <b>Redo</b>; and the
<b>?</b> button for help on a part of the window (click it, then click a bar or pane).</p>
<p>Where your desktop's icon theme has pictures for these commands, the bar uses them. Drag the
bar by its handle to another edge or let it float; View &gt; Standard Toolbar shows or hides it.</p>
""")

page("tools-toolbar", "Tools bar", [15], "Windows", """
<p>The Tools bar holds one button per tool. Click a button to pick the tool; its options appear in
the <a href="tool-properties.html">Tool Properties</a> pane. Buttons with a small arrow hold a
fly-out of related tools: press and hold (or click the arrow) to choose.</p>
<table>
<tr><td>Viewing</td><td><a href="tool-zoom.html">Zoom</a>, <a href="tool-pan.html">Pan</a></td></tr>
<tr><td>Arranging</td><td><a href="tool-crop.html">Crop</a>, <a href="tool-move.html">Move</a>, <a href="tool-deform.html">Deform</a></td></tr>
<tr><td>Selecting</td><td><a href="tool-select.html">Select</a>, <a href="tool-shape-select.html">Shape Selection</a>, <a href="tool-magic-wand.html">Magic Wand</a></td></tr>
<tr><td>Painting</td><td><a href="tool-dropper.html">Dropper</a>, <a href="tool-paintbrush.html">Paintbrush</a>, <a href="tool-airbrush.html">Airbrush</a>, <a href="tool-clone.html">Clone</a>, <a href="tool-smudge.html">Smudge</a>, <a href="tool-eraser.html">Eraser</a></td></tr>
<tr><td>Filling and drawing</td><td><a href="tool-fill.html">Fill</a>, <a href="tool-gradient.html">Gradient</a>, <a href="tool-line.html">Line</a>, <a href="tool-shape.html">Shape</a>, <a href="tool-text.html">Text</a></td></tr>
<tr><td>Web</td><td><a href="tool-image-map.html">Image map</a>, <a href="tool-slice.html">Slice</a></td></tr>
</table>
""")
page("tool-properties", "Tool Properties pane", [18], "Panes", """
<p>The Tool Properties pane shows the option bar of the tool you picked in the
<a href="tools-toolbar.html">Tools bar</a>: for example the brush size, opacity and blend mode of the
painting tools, the tolerance of the Magic Wand and Fill, the gradient's kind, the shape and its pen
and fill, or the text tool's mode. Changes apply to the next stroke. Each tool remembers its own
settings between sessions.</p>
<p>The tool pages (see the <a href="tools-toolbar.html">Tools bar</a>) say what each option does.</p>
""")

page("layer-manager", "Layer Manager pane", [17], "Panes", """
<p>The Layer Manager lists the layers of the active picture, the top layer first, each with a small
picture. Click a layer to make it current: painting and effects work on the current layer.</p>
<ul>
<li>The eye box shows or hides a layer; the link box ties layers together so that
<a href="tool-move.html">Move</a> moves them as one.</li>
<li>Drag a layer up or down to change the order. Double-click it for its
<a href="layer-properties.html">properties</a>.</li>
<li>The opacity box and the blend-mode list change how the current layer mixes with those below.</li>
<li>The <b>New Layer</b> and <b>Delete Layer</b> buttons add and remove layers; the
<a href="menu-layers.html">Layers menu</a> has the other layer commands.</li>
</ul>
""")

page("colour-tab", "Color pane", [19], "Panes", """
<p>The Color pane sets the <b>foreground</b> colour (used by brushes, lines and text) and the
<b>background</b> colour (used by the eraser on layers without transparency, by Clear and by some
gradients). </p>
<ul>
<li>Choose the colour mode: RGB, CMYK, HSL or grey, and set the values with the sliders or boxes.
<b>Switch Colors</b> swaps the foreground and background.</li>
<li>Click in the spectrum to take a colour from it, or click a swatch. Swatches can be added from
the current colour and are kept for the next session.</li>
<li>The <a href="tool-dropper.html">Dropper</a> takes a colour from the picture.</li>
</ul>
""")

page("navigator", "Navigator pane", [20], "Panes", """
<p>The Navigator shows the whole active picture small, with a frame around the part that its
document window shows. Drag the frame to scroll to another part. The <b>Zoom In</b> and <b>Zoom Out</b>
buttons zoom the document window.</p>
""")

page("brush-tip-tab", "Brush Tip pane", [21], "Panes", """
<p>The Brush Tip pane shows the brush tips that the painting tools
(<a href="tool-paintbrush.html">Paintbrush</a>, <a href="tool-airbrush.html">Airbrush</a>,
<a href="tool-eraser.html">Eraser</a>, <a href="tool-smudge.html">Smudge</a>,
<a href="tool-clone.html">Clone</a>) paint with. Click a tip to use it.</p>
<p>The brush options dialog makes a new tip or changes one: its <b>Size</b>, <b>Hardness</b>
(how sharply it ends at the edge), <b>Roundness</b>, <b>Angle</b> and <b>Spacing</b> between dabs. <b>Delete</b> removes a tip. The tips are kept in the file <code>BrushTips</code>
in your settings folder.</p>
<p>A pressure-sensitive tablet drives the brushes.</p>
""")

page("animation-tab", "Animation pane", [84], "Panes", """
<p>When the active picture is an animation (for example an animated GIF), the Animation pane shows its
frames as a strip, each with its delay. Click a frame to show and edit it.</p>
<ul>
<li>The play and stop buttons play the animation in the document window.</li>
<li>The buttons and the right-click menu add, duplicate, delete and move frames and set a
frame's delay.</li>
<li><b>Effects...</b> makes in-between frames: see <a href="animation-effects.html">Animation Effects</a>.</li>
<li>The options set whether the animation loops endlessly or a number of times: see
<a href="animation-options.html">Animation Options</a>.</li>
</ul>
<p>File &gt; Export writes an animation as one animated GIF.</p>
""")

def tool(f, t, body): page("tool-" + f, t + " tool", [], "Tools", body)

tool("paintbrush", "Paintbrush", """<p>Drag on the picture to paint with the foreground colour using
the current <a href="brush-tip-tab.html">brush tip</a>. Its option bar sets the opacity, the fade (how the stroke thins out along its length) and what a tablet stylus's pressure changes.</p>""")
tool("airbrush", "Airbrush", """<p>Sprays the foreground colour softly: paint builds up the longer
you hold the button in one place. Its option bar sets the pressure (how fast the paint builds up) and the opacity.</p>""")
tool("eraser", "Eraser", """<p>Drag to erase to transparency, or to the background colour on a layer
without transparency. It uses the current <a href="brush-tip-tab.html">brush tip</a>.</p>""")
tool("smudge", "Smudge", """<p>Drag to push the colours along the stroke, like a finger in wet paint.
Its option bar is in the Tool Properties pane.</p>""")
tool("clone", "Clone", """<p>Copies one part of the picture onto another. First Shift-click the place
to copy from, then paint where the copy should go. With <b>Aligned</b> checked the source follows the brush at the same distance for every stroke; unchecked, each stroke starts again from the source point.</p>""")
tool("select", "Select", """<p>Selects a rectangle, an ellipse, a freehand area or a polygon (choose
from the button's fly-out). Drag to select; for a polygon click vertex by vertex and double-click to
close it.</p>
<ul><li>Shift adds to the selection, Alt takes away from it.</li>
<li>Drag inside the selection to move the outline; Ctrl-drag moves the selected pixels; Ctrl+Alt-drag
moves a copy of them.</li>
<li>A right-click deselects.</li></ul>
<p>The option bar sets the <b>Feather</b> (a soft edge, in pixels) and <b>Antialias</b> (a smooth edge). Many desktops use Alt+drag to move windows;
change that desktop setting to another key so that Alt reaches the program.</p>""")
tool("shape-select", "Shape Selection", """<p>Selects one of twenty adjustable shapes (stars, arrows,
polygons and more; choose from the button's fly-out). Drag a shape out, move it, slide its handles to
change it, then double-click it to make it the selection. Shift and Alt add and take away as with
<a href="tool-select.html">Select</a>.</p>""")
tool("magic-wand", "Magic Wand", """<p>Click a pixel to select the connected pixels of similar colour.
The option bar's tolerance sets how similar they must be. Shift adds, Alt takes away.
Select &gt; Grow and Select &gt; Similar use the same tolerance.</p>""")
tool("move", "Move", """<p>Drag to move the selected pixels, or the whole current layer (with the
layers linked to it in the <a href="layer-manager.html">Layer Manager</a>) when nothing is
selected.</p>""")
tool("crop", "Crop", """<p>Drag a rectangle over the part of the picture to keep; drag its sides to
adjust it, then double-click inside it to crop. Image &gt; Crop to Selection crops to the
selection instead.</p>""")
tool("dropper", "Dropper", """<p>Click the picture to make the colour under the pointer the foreground
colour.</p>""")
tool("fill", "Fill", """<p>Click to fill the connected pixels of similar colour with the foreground
colour (or the <b>Fill Type</b> set in the option bar), within the selection. The option bar also sets the <b>Tolerance</b>, the <b>Opacity</b> and, with <b>Use All Layers</b>, whether the similar pixels are judged by all visible layers instead of the current one.</p>""")
tool("gradient", "Gradient", """<p>Drag across the picture to fill the selection (or the layer) with a
gradient from the foreground to the background colour: linear, radial, conical or square, chosen in
the option bar. The drag sets the gradient's start, direction and length.</p>""")
tool("line", "Line", """<p>Drag to draw a straight line with the foreground colour. The option bar
sets its <b>Weight</b> (width), <b>Opacity</b> and whether it is <b>Anti-aliased</b>.</p>""")
tool("shape", "Shape", """<p>Draws one of twenty shapes (rectangle, ellipse, star, arrow and more)
with the pen and fill set in the option bar: drag it out, adjust its handles, then double-click to
draw it onto the layer.</p>""")
tool("deform", "Deform", """<p>Reshapes the selected pixels or the current layer by the eight handles
around them. Drag a handle to scale; Shift, Ctrl and Alt switch between scaling, stretching,
rotating, skewing and distorting (perspective); drag inside to move. Double-click to apply.</p>""")
tool("pan", "Pan", """<p>Drag to scroll the picture in its window. </p>""")
tool("zoom", "Zoom", """<p>Click to zoom in at that point, right-click to zoom out.  The <a href="menu-view.html">View menu</a> has the fixed ratios and Zoom to Fit.</p>""")
tool("text", "Text", """<p>Click the picture to add a text layer: the <a href="add-text.html">Add Text</a>
dialog asks for the text, font and size. Click an existing text layer to edit it. The option bar can
instead turn the letters into a selection (for example to fill them with a gradient).</p>""")
tool("image-map", "Image map", """<p>The image-map tools draw clickable areas (hot spots) for a web
page: a rectangle, a circle or a polygon (click the corners, double-click to close). Each area gets a
link and an alternate text: see <a href="image-map-link.html">Image Map link</a>. Drag an area to move
it; double-click it to change its link. File &gt; Export with an image map writes the picture with an
HTML page.</p>""")
tool("slice", "Slice", """<p>Cuts the picture into cells for a web page. Click to lay horizontal and
vertical guides across the picture; drag a guide to move it, drag it off the picture to remove it.
Double-click a cell to give it a link: see <a href="slice-link.html">Slice link</a>. File &gt; Export
with "Create Image Slices" writes one picture per cell and an HTML page that puts them together.</p>""")
def dlg(f, t, ctx, body): page(f, t, ctx, "Dialogs", body)

dlg("new-image", "New Image", [106], """<p>File &gt; New makes a new picture. Set its <b>Width</b> and
<b>Height</b> (in pixels, inches, centimetres or points), its <b>Resolution</b> (pixels per inch or
per centimetre, which sets its printed size) and its <b>Background</b>: white, the background colour
or transparent. Check <b>Animation</b> to start an animation, which the
<a href="animation-tab.html">Animation pane</a> then shows frame by frame.</p>""")
dlg("open", "Open", [39], """<p>File &gt; Open opens Lumarbo documents (<code>.vkp</code>) and pictures:
PNG, JPEG, TIFF (one layer per page), GIF (an animation opens with one frame per image), BMP
(Windows and OS/2), WMF and EMF drawings, Kodak Photo CD and everything GraphicsMagick reads.
Select several files to open each in its own window. With <b>Show preview</b> checked the dialog
shows the selected picture small, with its size.</p>
<p>A picture that only partly decodes opens with a warning; one that cannot be read says why.</p>""")
dlg("export", "Export", [61], """<p>File &gt; Export writes the flattened picture in another format:
choose the type and the name. The dialog opens in the folder of the last export (the first time, the
picture's own folder) with the picture's name. <b>Options</b> (or the export options sheet) sets what the format
offers: bit depth, colour count and palette, dithering, JPEG quality, interlacing, transparency and
the printed size. The preview shows the result with its file size before you write it.</p>
<p>An animation is written as one animated GIF. With image slices, "Create Image Slices" writes one
file per cell and an HTML page; an image map is written with its HTML page too.
<b>Optimizer</b> switches to the <a href="export-optimizer.html">Export Optimizer</a>.</p>""")
dlg("export-optimizer", "Export Optimizer", [], """<p>File &gt; Export Optimizer shows the picture in up
to four panes, each in a format and with options of your choice, with the file size each would
have, so you can pick the best trade between quality and size. Select a pane, change its format and
options, then <b>Export</b> writes that pane's version. See also <a href="export.html">Export</a>.</p>""")
dlg("save-original", "Save Original As", [53], """<p>File &gt; Save Original As writes the flattened
picture in the format it was opened from, under a new name. Save Original writes it back over the
file it came from. A picture with several layers, slices or image maps loses them in such a file, so
the program then offers to save a Lumarbo document (<code>.vkp</code>) as well.</p>""")
dlg("print", "Print", [42], """<p>File &gt; Print prints the active picture on a printer or into a PDF
file. Choose the printer, the pages and the number of copies. <b>Options</b> sets the size and place
of the picture on the sheet: its own size, a scale, reduced to fit the page, or tiled over several
sheets; printer's marks (crop marks, registration marks, labels); and, on a PostScript printer,
colour separations with halftone screens. See also <a href="print-preview.html">Print Preview</a>.</p>
<p>From the command line, <code>lumarbo -p FILE</code> prints a file on the default printer.</p>""")
dlg("print-preview", "Print Preview", [], """<p>File &gt; Print Preview shows the sheets as they will
print, with the options chosen for <a href="print.html">Print</a>. Step through the sheets, zoom in
to check the details, then print or close the preview.</p>""")
dlg("acquire", "Scanning (Select Source and Acquire)", [38], """<p>File &gt; Select Source lists the
scanners and cameras that SANE finds; pick the one to use. File &gt; Acquire scans with that
device's own settings and opens the result as a new picture; <b>Cancel</b> in the "Acquiring" box
stops the scan.</p>""")
dlg("preferences", "Preferences", [47], """<p>File &gt; Preferences sets the program's options on five
pages:</p><ul>
<li><b>Undo</b>: whether undo is on, how much memory it may use, whether it goes to disk when memory
runs out (and how much disk space it may take), and how strongly it compresses (faster or
smaller).</li>
<li><b>Transparency</b>: how transparent areas are shown: the checker board's size and its two
colours (double-click a colour to change it).</li>
<li><b>Plugins</b>: the folder where <a href="plugin-filters.html">filter plug-ins</a> are found;
the change takes effect at the next start.</li>
<li><b>Layout</b>: the ruler units and the grid's spacing and colour.</li>
<li><b>Startup</b>: whether the <a href="startup-wizard.html">start-up wizard</a> appears, and how often
it offers online information.</li></ul>
<p>Settings are kept in <code>~/.config/Tamsk/</code>.</p>""")
dlg("image-size", "Image Size", [48], """<p>Image &gt; Image Size changes the picture's size or its printed size. (The Canvas Size dialog's Help also opens this page: see <a href="canvas-size.html">Canvas Size</a>.)</p>
<ul><li><b>Pixel size</b>: the new width and height, in pixels or as a percentage.</li>
<li><b>Print size</b>: the printed width and height (inches, centimetres, points or percent) and the
<b>Resolution</b>.</li>
<li><b>Maintain aspect ratio</b> changes width and height together.</li>
<li><b>Resize layers</b> resamples the pixels to the new size; without it only the printed size and
the resolution change and every pixel stays as it is.</li>
<li><b>Resampling</b>: the method, from nearest pixel (fast, blocky) through bilinear to bicubic
interpolation (smoothest).</li></ul>
<p>To add space instead of stretching, use <a href="canvas-size.html">Canvas Size</a>.</p>""")
dlg("canvas-size", "Canvas Size", [], """<p>Image &gt; Canvas Size makes the picture's area larger or
smaller without stretching it. It shows the current size; set the new <b>Width</b> and <b>Height</b>
(pixels, inches, centimetres, points or percent) and click one of the nine <b>Anchor</b> buttons to
choose where the old picture sits: new space is added on the other sides and a smaller canvas cuts
the picture there. See also <a href="image-size.html">Image Size</a>.</p>""")
dlg("rotate", "Rotate", [86], """<p>Image &gt; Rotate turns the <b>Image</b>, the current <b>Layer</b> or the
<b>Selection</b> by 90, 180 or 270 degrees or by a <b>Custom</b> angle, <b>Clockwise</b> or
<b>Counter-Clockwise</b>.</p>""")
dlg("histogram", "Histogram", [96], """<p>Image &gt; Histogram shows how many pixels there are of each
brightness level (0 to 255) in the <b>Channel</b> you choose: red, green, blue or luminosity. Under
the graph are the <b>Mean</b> level, the standard deviation and the number of pixels; point at the
graph to see the <b>Count</b> of pixels at one <b>Level</b>. A picture whose bars crowd at one end
is too dark or too light: try <a href="effect-brightness-contrast.html">Brightness and Contrast</a>
or Equalization.</p>""")
dlg("layer-properties", "Layer Properties", [66], """<p>Layers &gt; Properties (or a double-click in the
<a href="layer-manager.html">Layer Manager</a>) sets the current layer's <b>Name</b>, its
<b>Opacity</b> (0 to 100 percent) and its <b>Blend mode</b>: how its colours mix with the layers
below (Normal, Multiply, Screen, Overlay and others).</p>""")
dlg("layer-effects", "Bevel and Drop Shadow", [70], """<p>Layers &gt; Bevel and Layers &gt; Drop Shadow add
an effect that follows the shape of the layer's pixels and is redrawn when the layer changes.</p><ul>
<li><b>Bevel</b> gives the edges a raised look: its <b>Opacity</b>, <b>Blur</b> (the width of the
slope), the <b>Angle</b> of the light, and the <b>Highlight Color</b> and <b>Shadow Color</b>.</li>
<li><b>Drop Shadow</b> casts a shadow: its <b>Opacity</b>, <b>Blur</b>, <b>Depth</b> (how far it
falls), <b>Angle</b> and colour.</li></ul>
<p><b>Apply Bevel</b> and <b>Apply Drop Shadow</b> switch the effect on or off for the layer. Both are
kept in Lumarbo documents.</p>""")
dlg("select-modify", "Contract, Expand and Feather", [50], """<p>Select &gt; Contract and Select &gt;
Expand move the selection's edge inwards or outwards by the number of pixels you type. Select &gt;
Feather softens the edge over that many pixels, so that effects and paint fade out at the edge.</p>""")
dlg("add-text", "Add Text", [59], """<p>The <a href="tool-text.html">Text tool</a> opens this dialog. Type the
text, choose the font, its style and the point size, and whether the letters are anti-aliased
(smooth edges). The text is drawn in the foreground colour as a text layer, which you can edit later
by clicking it with the Text tool.</p>""")
dlg("image-map-link", "Image Map link", [80], """<p>Sets the link of one image-map area: the <b>URL</b>
the area leads to (the list holds the addresses used before) and the <b>Text</b> a browser shows
for it (the alternate text). See <a href="tool-image-map.html">Image map tools</a>.</p>""")
dlg("slice-link", "Slice link", [54], """<p>Sets the link of one slice cell: the <b>URL</b> and the
alternate <b>Text</b> for that cell's picture in the HTML page. See <a href="tool-slice.html">Slice
tool</a>.</p>""")
dlg("animation-effects", "Animation Effects", [68], """<p>(The Animation Options dialog's Help also opens this page: see <a href="animation-options.html">Animation Options</a>.)</p>
<p>Makes in-between frames for an animation. Pick an
effect from the list (move, fade or one of the image effects), set its <b>Start</b> state and its
<b>End</b> state (for the move effect, drag the layer to its start and end places), the
<b>Number of Frames</b> and the <b>Frame Delay</b>. <b>Create as new frames</b> adds frames instead
of changing the existing ones; <b>Ping Pong</b> plays forward and back. <b>Play</b> previews the
result. See also <a href="animation-options.html">Animation Options</a>.</p>""")
dlg("animation-options", "Animation Options", [], """<p>Sets whether an animation loops endlessly or
a number of times (1 to 999) when a browser or viewer plays it. The setting is written into animated
GIF files. See the <a href="animation-tab.html">Animation pane</a>.</p>""")
dlg("plugin-filters", "Plug-in filters", [], """<p>Image &gt; Plugin Filters lists the filter plug-ins
found in the plug-in folder (set in <a href="preferences.html">Preferences</a> &gt; Plugins), by
category; the distort filters are under "Distort". A filter runs on the current layer (or its mask
while the mask is edited), within the selection, as one undo step. Plug-ins are Linux shared objects
built against the published filter interface; Windows ".8bf" files cannot load.</p>""")
dlg("startup-wizard", "Start-up wizard", [], """<p>When the program starts, the start-up wizard offers to
<b>Create New Picture</b>, <b>Create New Animation</b>, <b>Open Saved Work</b> (with the recently used
files), <b>Import from TWAIN</b> (scan, see <a href="acquire.html">Scanning</a>), <b>View Samples</b>
(the sample documents) or visit the <b>Online Resources</b>. Uncheck "Use the Startup Wizard next
time", or use <a href="preferences.html">Preferences</a> &gt; Startup, to start without it.</p>""")
dlg("about", "About Lumarbo", [], """<p>Help &gt; About Lumarbo shows the program's name and version.</p>""")
def eff(f, t, ctx, body): page("effect-" + f, t, ctx, "Effects", body)

page("effect-dialog", "Effect dialogs", [], "Effects", """<p>Effects with settings open a dialog with a
<b>preview</b> of the picture beside the settings. <b>Zoom In</b> and <b>Zoom Out</b> zoom the preview;
<b>Preview Current Layer Only</b> shows the current layer without the layers around it. Effects that
are quick to compute also show their result in the picture itself while you change the settings.
Each slider has a box where you can type the value. <b>OK</b> applies the effect as one undo step;
<b>Cancel</b> leaves the picture as it was; <b>Help</b> opens the effect's page.</p>""")

eff("brightness-contrast", "Brightness and Contrast", [89], """<p>Effects &gt; Adjust &gt;
Brightness/Contrast makes the picture lighter or darker and its tones further apart or closer
together. Both sliders go from -100 to 100; 0 leaves the picture unchanged.</p>""")
eff("hsl", "Hue, Saturation and Lightness", [90], """<p>Effects &gt; Adjust &gt; Hue/Saturation/Lightness
turns all colours round the colour wheel (<b>Hue</b>), makes them stronger or greyer
(<b>Saturation</b>) and lighter or darker (<b>Lightness</b>). <b>Colorize</b> tints the whole
picture with one hue instead.</p>""")
eff("replace-colour", "Replace Color", [91], """<p>Effects &gt; Adjust &gt; Replace Color changes only
the colours you choose. Pick colours from the picture in the preview (<b>Select</b> takes one range,
<b>Add</b> adds further ranges) or set the <b>Color Range</b> on its bar, then shift the chosen
colours' <b>Hue</b>, <b>Saturation</b> and <b>Brightness</b>. <b>Show Selected Regions</b> marks the
pixels that will change.</p>""")
eff("gamma", "Gamma", [92], """<p>Effects &gt; Adjust &gt; Gamma brightens or darkens the middle tones
while keeping black and white. With <b>Link Channels</b> checked one value moves red, green and blue
together; unchecked, each has its own.</p>""")
eff("threshold", "Threshold", [93], """<p>Effects &gt; Adjust &gt; Threshold turns the picture into pure
black and white: pixels lighter than the threshold become white, the others black.</p>""")
eff("distort", "Distortions", [97], """<p>The Effects &gt; Distort effects bend the picture around a
centre, which you can drag in the preview:</p><ul>
<li><b>Twirl</b> spins the picture round the centre by an <b>Angle</b>.</li>
<li><b>Ripple</b> adds rings like a stone dropped in water: the number of ripples and their strength.</li>
<li><b>Wave</b> adds waves: the number of waves and their strength.</li>
<li><b>Pinch/Punch</b> squeezes the picture towards the centre or bulges it outwards.</li></ul>""")
eff("blur", "Blur and Sharpen", [98], """<ul>
<li><b>Blur</b> softens the picture by an amount; <b>Soften</b> does a little of it at once.</li>
<li><b>Gaussian Blur</b> softens smoothly over a <b>Radius</b>, with a <b>Falloff</b>.</li>
<li><b>Blur Effects</b> blurs in a direction: radial (spinning), zoom (towards the centre), motion
(along an angle) or fragment (several shifted copies).</li>
<li><b>Sharpen</b> (under Edge) makes edges crisper.</li></ul>""")
eff("noise", "Noise and Median", [100], """<p><b>Noise &gt; Add</b> sprinkles random noise over the picture,
on all channels or on red, green or blue alone. <b>Noise &gt; Median Cut</b> removes specks by giving
each pixel the middle value of its neighbours.</p>""")
eff("render", "Lighting, Lens Flare and Diffuse Glow", [101], """<ul>
<li><b>Lighting Effects</b> shines lights on the picture. <b>Add a light</b> and <b>Delete the
selected light</b> manage them; in the preview drag a light's position, direction and spread; set its
<b>Light Type</b> (such as spot or candle), its colour (red, green, blue) and its
<b>Intensity</b>.</li>
<li><b>Lens Flare</b> adds the bright rings a camera lens makes facing the sun: choose the
<b>Lens Type</b> (normal, 35 mm or 105 mm) and the <b>Brightness</b>, and drag the flare's centre in
the preview.</li>
<li><b>Diffuse Glow</b> makes the light parts glow softly: set its intensity and tolerance.</li></ul>""")
eff("posterize-solarize", "Posterize and Solarize", [102], """<p><b>Posterize</b> (under Adjust) reduces each
channel to a few levels, for a flat, poster-like look. <b>Solarize</b> (under Other) inverts the
tones above a level, like a photograph exposed to light while developing.</p>""")
eff("emboss", "Emboss", [103], """<p>Effects &gt; Other &gt; Emboss makes the picture look pressed into
metal or paper: choose the direction of the light and the depth.</p>""")
eff("mosaic", "Mosaic", [104], """<p>Effects &gt; Other &gt; Mosaic breaks the picture into square tiles
of one colour each; the slider sets the tile size.</p>""")
eff("red-eye", "Fix Red Eye", [105], """<p>Effects &gt; Other &gt; Fix Red Eye removes the red glare of a
flash from eyes. Press the add button and drag an outline round each eye in the preview; the red
inside it is turned dark. <b>Redness Tolerance</b> (loose to strict) sets how red a pixel must be to
change and <b>Blur Amount</b> (soft to hard) how the fix blends at its edge. The delete button
removes the selected eye.</p>""")
eff("custom", "Custom filter", [32], """<p>Effects &gt; Other &gt; Custom applies a filter you define as a
<b>Filter Matrix</b> of weights (up to 7 by 7): each pixel becomes the weighted sum of its
neighbours, divided by the <b>Divisor</b> and moved by the <b>Bias</b>. Sharpening, edge finding and
blurring are all such matrices. Give the filter a <b>Filter Name</b> and <b>Add</b> it to the list of
<b>Custom Filters</b> to use it again; <b>Delete</b> removes one.</p>""")

page("effects", "Effects Gallery", [505], "Effects", """<p>Every effect of the Effects menu, with what it
does. Effects work on the current layer, within the selection; see <a href="effect-dialog.html">Effect
dialogs</a> for the common controls.</p>
<h2>Adjust</h2><ul>
<li><a href="effect-brightness-contrast.html">Brightness/Contrast</a>, <a href="effect-hsl.html">Hue/Saturation/Lightness</a>,
<a href="effect-gamma.html">Gamma</a>, <a href="effect-threshold.html">Threshold</a>,
<a href="effect-posterize-solarize.html">Posterize</a>, <a href="effect-replace-colour.html">Replace Color</a>.</li>
<li><b>Negative Image</b> inverts every colour; <b>Equalization</b> spreads the tones evenly;
<b>Stretch</b> stretches them to use the full range; <b>Grayscale</b> removes the colour.</li></ul>
<h2>Distort</h2><ul><li><a href="effect-distort.html">Twirl, Ripple, Wave, Pinch/Punch</a>.</li></ul>
<h2>Blur</h2><ul><li><a href="effect-blur.html">Blur, Gaussian Blur, Soften, Blur Effects</a>.</li></ul>
<h2>Edge</h2><ul><li><b>Enhance</b> strengthens edges; <b>Find Horizontal</b>, <b>Find Vertical</b> and
<b>Find All</b> keep only the edges; <a href="effect-blur.html">Sharpen</a>.</li></ul>
<h2>Noise</h2><ul><li><a href="effect-noise.html">Add, Median Cut</a>.</li></ul>
<h2>Render</h2><ul><li><a href="effect-render.html">Lighting Effects, Lens Flare, Diffuse Glow</a>.</li></ul>
<h2>Other</h2><ul><li><a href="effect-posterize-solarize.html">Solarize</a>, <a href="effect-emboss.html">Emboss</a>,
<a href="effect-mosaic.html">Mosaic</a>, <a href="effect-custom.html">Custom</a>,
<a href="effect-red-eye.html">Fix Red Eye</a>.</li></ul>
<h2>Layer effects</h2><ul><li><a href="layer-effects.html">Bevel and Drop Shadow</a> (Layers menu).</li></ul>
<h2>Plug-ins</h2><ul><li><a href="plugin-filters.html">Plug-in filters</a> (Image menu).</li></ul>""")
# The build writes the pages into its own tree; by hand they go beside this script.
out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
os.makedirs(out, exist_ok=True)
NAV = '<p class="nav"><a href="contents.html">Contents</a> | <a href="index.html">Index</a></p>\n'
def write(name, title, body):
    with open(f'{out}/{name}.html', 'w') as f:
        f.write(f'<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>{title}</title></head>\n<body>\n{NAV}<h1>{title}</h1>\n{body.strip()}\n</body></html>\n')
seen = set()
for f, t, ctx, sec, body in P:
    assert f not in seen, f; seen.add(f)
    write(f, t, body)
# contents
sections = ["Windows", "Menus", "Panes", "Tools", "Dialogs", "Effects"]
c = ['<p>Lumarbo is a picture editor: it opens photos and pictures, edits them as stacks of layers under a selection, with brushes, fills, shapes, text and effects, saves them as Lumarbo documents or exports them in common formats, makes animations and web-page pictures, and prints. Every change can be undone.</p>',
     '<p>Start with <a href="main-window.html">the main window</a>, or look a word up in the <a href="index.html">index</a>.</p>']
for s in sections:
    c.append(f'<h2>{s}</h2>\n<ul>')
    for f, t, ctx, sec, body in P:
        if sec == s: c.append(f'<li><a href="{f}.html">{t}</a></li>')
    c.append('</ul>')
write('contents', 'Lumarbo Help', '\n'.join(c))
# index: every page and the commands, options and terms named in bold on it
STOP = {'ok', 'cancel', 'help', 'back', 'forward', 'text', 'url', 'new', 'edit', 'delete', 'options', 'start', 'end', 'play', 'export', 'optimizer', 'background', 'foreground'}
entries = {}
for f, t, ctx, sec, body in P:
    entries.setdefault(t, set()).add((f, t))
    for b in re.findall(r'<b>(.*?)</b>', body, re.S):
        k = re.sub(r'\s+', ' ', re.sub(r'<.*?>', '', b)).replace('...', '').strip(' .:')
        k = html.unescape(k)
        if len(k) < 3 or k.lower() in STOP or k == '?': continue
        entries.setdefault(k, set()).add((f, t))
rows = []
for k in sorted(entries, key=lambda s: s.lower()):
    links = ', '.join(f'<a href="{f}.html">{t}</a>' for f, t in sorted(entries[k], key=lambda x: x[1]))
    rows.append(f'<tr><td>{html.escape(k)}</td><td>{links}</td></tr>')
write('index', 'Index', '<table>\n' + '\n'.join(rows) + '\n</table>')
# resource list: the pages, and each help context as an alias of its page
q = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/help">']
for name in ['contents', 'index'] + [p[0] for p in P]:
    q.append(f'    <file>{name}.html</file>')
ctxs = {}
for f, t, ctx, sec, body in P:
    for n in ctx:
        assert n not in ctxs, n; ctxs[n] = f
for n in sorted(ctxs):
    q.append(f'    <file alias="context-{n}.html">{ctxs[n]}.html</file>')
q += ['</qresource>', '</RCC>']
open(f'{out}/help.qrc', 'w').write('\n'.join(q) + '\n')
