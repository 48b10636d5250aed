#pragma once
// "Palette.ini": the user's named swatches from one run to the next. There
// are no built-in colours. The palette panel writes the file after every
// change of its list (append, delete, edit, reorder), so a crash loses none.
#include "engine/support/manga_palette.h"

#include <QString>

#include <vector>

class PaletteFile {
public:
    explicit PaletteFile(const QString& path) : path_(path) {}

    // The entries up to the first section without "name", each opaque; a
    // channel keeps the lowest eight bits of its integer value (300 gives
    // 44, -1 gives 255), and a missing channel is 0. A missing or unreadable
    // file gives an empty palette.
    std::vector<vorn::CMangaPalette> read() const;
    // Replaces the file's content, the channels as one-byte values and
    // without alpha; false when the file could not be written.
    [[nodiscard]] bool write(const std::vector<vorn::CMangaPalette>& entries) const;

private:
    QString path_;
};
