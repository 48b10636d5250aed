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
#   psdtools-kept-as-pixels.psd
#                           psd-tools: a text layer and a smart object with
#                           their pixels, a colour fill with pixels, a
#                           gradient fill and a curves adjustment without,
#                           layers with knockout, clipped layers blended
#                           apart, interior effects blended as a group and a
#                           channel restriction, one layer with all four at
#                           their defaults, and two artboards, one white and
#                           one transparent
#   psdtools-alpha-names.psd
#                           psd-tools: gimp-hidden-half.psd with an alpha
#                           channel after the merged image's transparency,
#                           the channel names naming both, as GIMP does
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
"$python" - "$out" <<'EOF'
import sys
from psd_tools.psd import PSD
from psd_tools.psd.layer_and_mask import LayerRecord, ChannelInfo, ChannelData, ChannelDataList
from psd_tools.psd.descriptor import DescriptorBlock, Descriptor, Integer, String, Double
from psd_tools.psd.tagged_blocks import TaggedBlock
from psd_tools.psd.image_resources import ImageResource
from psd_tools.psd.image_data import ImageData
from psd_tools.constants import Tag, ChannelID, Compression, SectionDivider, Resource

out = sys.argv[1]

with open(out + '/gimp-hidden-half.psd', 'rb') as f:
    psd = PSD.read(f)
width, height = psd.header.width, psd.header.height

def layer(name, rgb=None, rect=None):
    """A layer record of one colour over `rect` (top, left, bottom, right),
    the canvas by default; without a colour it holds no pixels."""
    top, left, bottom, right = rect if rect else ((0, 0, height, width) if rgb else (0, 0, 0, 0))
    n = (bottom - top) * (right - left)
    record = LayerRecord(top=top, left=left, bottom=bottom, right=right, name=name)
    record.tagged_blocks.set_data(Tag.UNICODE_LAYER_NAME, name)
    channels = ChannelDataList()
    values = (255,) + tuple(rgb) if rgb else (0, 0, 0, 0)
    for cid, value in zip((ChannelID.TRANSPARENCY_MASK, ChannelID.CHANNEL_0,
                           ChannelID.CHANNEL_1, ChannelID.CHANNEL_2), values):
        data = bytes([value]) * n
        record.channel_info.append(ChannelInfo(id=cid, length=2 + len(data)))
        channels.append(ChannelData(compression=Compression.RAW, data=data))
    return record, channels

def block(record, tag, data):
    record.tagged_blocks[tag.value] = TaggedBlock(key=tag, data=data)

def flag(record, tag, value):
    record.tagged_blocks.set_data(tag, value)

def descriptor(**values):
    d = DescriptorBlock()
    for key, value in values.items():
        d[key.encode('ascii')] = value
    return d

layers = []

# Kept as pixels, their editable content lost.
text = layer('Title', (0, 0, 255), (2, 3, 6, 12))
text[0].tagged_blocks.set_data(Tag.TYPE_TOOL_OBJECT_SETTING, version=1,
                               transform=(1., 0., 0., 1., 3., 2.), text_version=50,
                               text_data=descriptor(**{'Txt ': String('Title')}),
                               warp_version=1, warp=DescriptorBlock())
layers.append(text)
placed = layer('Placed', (0, 128, 0), (8, 0, 16, 8))
placed[0].tagged_blocks.set_data(Tag.SMART_OBJECT_LAYER_DATA1,
                                 data=descriptor(Idnt=String('0f3c2a')))
layers.append(placed)

# Fill layers: one with the pixels the file stores for it, one without any;
# and an adjustment layer, which never has pixels.
solid = layer('Solid fill', (255, 200, 0))
block(solid[0], Tag.SOLID_COLOR_SHEET_SETTING, descriptor(**{'Clr ': Double(0.0)}))
layers.append(solid)
gradient = layer('Gradient fill')
block(gradient[0], Tag.GRADIENT_FILL_SETTING, descriptor(Angl=Double(90.0)))
layers.append(gradient)
curves = layer('Curves 1')
curves[0].tagged_blocks.set_data(Tag.CURVES, version=1)
layers.append(curves)

# Blending options a layer cannot keep, and one layer with all of them at
# their defaults, which loses nothing.
knocked = layer('Knocked out', (10, 20, 30), (0, 0, 4, 4))
flag(knocked[0], Tag.KNOCKOUT_SETTING, 1)
layers.append(knocked)
apart = layer('Clipped apart', (10, 20, 30), (0, 0, 4, 4))
flag(apart[0], Tag.BLEND_CLIPPING_ELEMENTS, 0)
layers.append(apart)
interior = layer('Interior', (10, 20, 30), (0, 0, 4, 4))
flag(interior[0], Tag.BLEND_INTERIOR_ELEMENTS, 1)
layers.append(interior)
red = layer('Red only', (10, 20, 30), (0, 0, 4, 4))
red[0].tagged_blocks.set_data(Tag.CHANNEL_BLENDING_RESTRICTIONS_SETTING, [1, 2])
layers.append(red)
plain = layer('Defaults', (10, 20, 30), (0, 0, 4, 4))
flag(plain[0], Tag.KNOCKOUT_SETTING, 0)
flag(plain[0], Tag.BLEND_CLIPPING_ELEMENTS, 1)
flag(plain[0], Tag.BLEND_INTERIOR_ELEMENTS, 0)
plain[0].tagged_blocks.set_data(Tag.CHANNEL_BLENDING_RESTRICTIONS_SETTING, [])
layers.append(plain)

# Two artboards (groups): a white background, which is lost, and a
# transparent one, which is not.
for name, background in (('Artboard 1', 1), ('Artboard 2', 3)):
    end = layer('</Layer group>')
    end[0].tagged_blocks.set_data(Tag.SECTION_DIVIDER_SETTING, SectionDivider.BOUNDING_SECTION_DIVIDER)
    layers.append(end)
    layers.append(layer(name + ' art', (200, 0, 0), (4, 4, 8, 8)))
    group = layer(name)
    group[0].tagged_blocks.set_data(Tag.SECTION_DIVIDER_SETTING, SectionDivider.OPEN_FOLDER)
    block(group[0], Tag.ARTBOARD_DATA1, descriptor(artboardRect=Double(0.0),
                                                   artboardBackgroundType=Integer(background)))
    layers.append(group)

info = psd.layer_and_mask_information.layer_info
info.layer_records[:] = [r for r, _ in layers]
info.channel_image_data[:] = [c for _, c in layers]
info.layer_count = -len(layers)  # as GIMP wrote it: the merged image has a transparency
with open(out + '/psdtools-kept-as-pixels.psd', 'wb') as f:
    psd.write(f)

# The channel names of GIMP's files also name the merged image's
# transparency: RGB, the transparency and one alpha channel, named
# [Transparency, Alpha 1], under a negative layer count.
with open(out + '/gimp-hidden-half.psd', 'rb') as f:
    psd = PSD.read(f)
psd.header.channels = 5
info = psd.layer_and_mask_information.layer_info
info.layer_count = -len(info.layer_records)
psd.image_resources[Resource.ALPHA_NAMES_PASCAL.value] = ImageResource(
    key=Resource.ALPHA_NAMES_PASCAL, data=b'\x0cTransparency\x07Alpha 1')
plane = width * height
psd.image_data = ImageData(compression=Compression.RAW,
                           data=bytes([255]) * plane + bytes(plane) * 2 + bytes([128]) * plane + bytes([64]) * plane)
with open(out + '/psdtools-alpha-names.psd', 'wb') as f:
    psd.write(f)
EOF
ls -l "$out"
