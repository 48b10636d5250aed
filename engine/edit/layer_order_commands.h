#pragma once
// Commands that change the order of the layer table and the folder each
// layer belongs to: dropping dragged layers in the layer panel, stepping the
// active layer one place up or down, gathering the selected layers into a new
// folder. Every one keeps the tree rule: a folder and everything inside it
// form one contiguous run ending at the folder itself, and no folder ever
// ends up inside itself. Each records one undo step; a refusal records
// nothing. They need context.document and context.history.
namespace vorn {

struct TEditContext;

// Records the document ("Combine In Folder"), puts a new folder above the
// topmost selected layer (in that layer's folder) and moves the selected
// layers into it as one run below it; members of a selected folder stay in
// that folder. Refused when the table is full or nothing is selected.
void CombineLayersInFolder(const TEditContext& context);

// The drop of dragged layers: the one-layer form when exactly one layer is
// selected in the panel, the selection form otherwise. Destination is an
// index before the move (the moved entries go in front of the entry there;
// count means the top); parentId the folder dropped into, or -1 for the
// folder of the layer that ends up below. Returns 0x920.
int MoveLayersTo(const TEditContext& context, int destination, int source, int parentId);
// A plain layer is recorded as "Layer (Insert)" (kind 15), a folder with its
// members as "Layer (Inserts)" (kind 16). A folder dropped inside its own
// run, or a source outside the table, is refused. A layer or folder
// dropped where it lies, under the folder it has, is made active and
// records nothing.
void MoveLayerTo(const TEditContext& context, int destination, int source, int parentId);
// The selected layers (with the contents of selected folders) gathered as
// one run at the destination, "Layer (Inserts)". The active layer stays
// active and the moved layers stay selected. A drop into one of the moved
// folders is refused.
void MoveSelectedLayersTo(const TEditContext& context, int destination, int parentId);

// One step down or up through the tree, "Layer (Inserts)": a layer swaps
// with its neighbour, enters a folder it meets or leaves the folder whose
// edge it reaches; a folder moves with its contents. Refused (nothing
// recorded) when nothing would change.
void MoveActiveLayerDown(const TEditContext& context);
void MoveActiveLayerUp(const TEditContext& context);

} // namespace vorn
