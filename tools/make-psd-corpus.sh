#!/usr/bin/env bash
# Makes the small PSD files of tests/data/psd with other programs, so that
# the reader is tried on files it did not write itself (psd_corpus_test.cpp
# says what each must open as). Needs ImageMagick, GIMP (batch mode) and
# python3-psd-tools; the files are kept in the repository, so this runs only
# when the corpus is to be made anew.
#
#   gimp-mask.psd           GIMP: a white ground and a red layer whose mask
#                           hides its right half
#   gimp-hidden-half.psd    GIMP: one red layer "Painted", 50 % and hidden
#   gimp-group.psd          GIMP: a group of a blue layer and a smaller green
#                           multiply layer at (4, 3), under a grey layer in
#                           subtract mode
#   psdtools-adjustment.psd psd-tools: gimp-mask.psd with a posterize
#                           adjustment layer on top and the masked layer's
#                           fill opacity at 128
#   magick-transparent.psd  ImageMagick: a transparent page with a
#                           half-transparent red and an opaque blue rectangle
#   magick-16bit.psd        ImageMagick: 16 bits per channel
#   magick-large.psb        ImageMagick: the large-document format
#   psdtools-lab.psd        psd-tools: an 8-bit file marked as Lab colour
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/psd"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3

convert -size 24x16 xc:none -fill 'rgba(255,0,0,0.5)' -draw 'rectangle 2,2 15,10' \
  -fill blue -draw 'rectangle 10,6 20,14' -depth 8 "$out/magick-transparent.psd"
convert -size 8x6 gradient:red-blue -depth 16 "$out/magick-16bit.psd"
convert -size 8x6 gradient:red-blue -depth 8 "PSB:$out/magick-large.psb"
convert -size 8x6 gradient:red-blue -depth 8 "$work/rgb.psd"

# GIMP keeps its settings in the home folder: a fresh one per run.
HOME="$work" gimp -i -b - > /dev/null <<EOF
(define (save img drawable name)
  (file-psd-save RUN-NONINTERACTIVE img drawable name name 0 0)
  (gimp-image-delete img))
(let* ((img (car (gimp-image-new 24 16 RGB)))
       (bg (car (gimp-layer-new img 24 16 RGBA-IMAGE "Ground" 100 LAYER-MODE-NORMAL)))
       (l (car (gimp-layer-new img 24 16 RGBA-IMAGE "Masked" 100 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer img bg 0 0)
  (gimp-context-set-foreground '(255 255 255))
  (gimp-drawable-fill bg FILL-FOREGROUND)
  (gimp-image-insert-layer img l 0 0)
  (gimp-context-set-foreground '(255 0 0))
  (gimp-drawable-fill l FILL-FOREGROUND)
  (let ((mask (car (gimp-layer-create-mask l ADD-MASK-WHITE))))
    (gimp-layer-add-mask l mask)
    (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 12 0 12 16)
    (gimp-context-set-foreground '(0 0 0))
    (gimp-drawable-edit-fill mask FILL-FOREGROUND)
    (gimp-selection-none img))
  (save img l "$out/gimp-mask.psd"))
(let* ((img (car (gimp-image-new 24 16 RGB)))
       (l (car (gimp-layer-new img 24 16 RGBA-IMAGE "Painted" 50 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer img l 0 0)
  (gimp-context-set-foreground '(255 0 0))
  (gimp-drawable-fill l FILL-FOREGROUND)
  (gimp-item-set-visible l FALSE)
  (save img l "$out/gimp-hidden-half.psd"))
(let* ((img (car (gimp-image-new 24 16 RGB)))
       (g (car (gimp-layer-group-new img)))
       (a (car (gimp-layer-new img 24 16 RGBA-IMAGE "Inner A" 100 LAYER-MODE-NORMAL)))
       (b (car (gimp-layer-new img 10 8 RGBA-IMAGE "Inner B" 100 LAYER-MODE-MULTIPLY)))
       (t (car (gimp-layer-new img 24 16 RGBA-IMAGE "Top" 100 LAYER-MODE-SUBTRACT))))
  (gimp-item-set-name g "Group")
  (gimp-image-insert-layer img g 0 0)
  (gimp-image-insert-layer img a g 0)
  (gimp-context-set-foreground '(0 0 255))
  (gimp-drawable-fill a FILL-FOREGROUND)
  (gimp-image-insert-layer img b g 0)
  (gimp-layer-set-offsets b 4 3)
  (gimp-context-set-foreground '(0 255 0))
  (gimp-drawable-fill b FILL-FOREGROUND)
  (gimp-image-insert-layer img t 0 0)
  (gimp-context-set-foreground '(40 40 40))
  (gimp-drawable-fill t FILL-FOREGROUND)
  (save img t "$out/gimp-group.psd"))
(gimp-quit 0)
EOF

"$python" - "$out" "$work/rgb.psd" <<'EOF'
import sys
from psd_tools.psd import PSD
from psd_tools.psd.layer_and_mask import LayerRecord, ChannelInfo, ChannelData, ChannelDataList
from psd_tools.constants import Tag, ChannelID, Compression, ColorMode

out, rgb = sys.argv[1], sys.argv[2]
with open(out + '/gimp-mask.psd', 'rb') as f:
    psd = PSD.read(f)
info = psd.layer_and_mask_information.layer_info
info.layer_records[-1].tagged_blocks.set_data(Tag.BLEND_FILL_OPACITY, 128)
record = LayerRecord(name='Posterize 1')
record.tagged_blocks.set_data(Tag.UNICODE_LAYER_NAME, 'Posterize 1')
record.tagged_blocks.set_data(Tag.POSTERIZE, 4)
channels = ChannelDataList()
for cid in (ChannelID.TRANSPARENCY_MASK, ChannelID.CHANNEL_0, ChannelID.CHANNEL_1, ChannelID.CHANNEL_2):
    record.channel_info.append(ChannelInfo(id=cid, length=2))
    channels.append(ChannelData(compression=Compression.RAW, data=b''))
info.layer_records.append(record)
info.channel_image_data.append(channels)
info.layer_count = len(info.layer_records)
with open(out + '/psdtools-adjustment.psd', 'wb') as f:
    psd.write(f)

with open(rgb, 'rb') as f:
    psd = PSD.read(f)
psd.header.color_mode = ColorMode.LAB
with open(out + '/psdtools-lab.psd', 'wb') as f:
    psd.write(f)
EOF
ls -l "$out"
