#pragma once
// Puts the editing dialogs into the hooks the dock panels leave for them
// (layer properties, brush editor, brush group name, brush sizes, palette
// entry), and the brush panel's selection into the brush-script editor.
// The main window calls this once at start-up.
void installEditDialogs();
