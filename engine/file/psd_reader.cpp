/*
 * Turns the bytes of a PSD file into a document, either layer by layer from its layer records or,
 * when there are none to use, as one layer made from the merged image. ReadPsd maps the file and
 * ReadPsdFromMemory runs a CPsdReadJob on the bytes. The job parses and judges the structure
 * first, then resets the document, applies the image resources and only then decodes pixels,
 * because CMYK pixels need the colour transform those resources supply. What the document cannot
 * hold is noted on the records during parsing and reported in the options at the end.
 */
#include "engine/file/psd_reader.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/file/icc_profile_list.h"
#include "engine/file/psd_structure.h"
#include "engine/support/bit_table.h"
#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/support/memory.h"
#include "engine/support/pixel_values.h"

#include <QTextCodec>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace vorn {

// The pixel packs C, K, M, Y from the highest byte down, in the file's sense where 255 means no
// ink. Each colour is therefore simply multiplied by K: all four at 255 give white, and K at 0
// gives black whatever the others are. The result is truncated, not rounded.
TBpp32 CmykToRgbPixel(TBpp32 cmyk, std::uint8_t alpha)
{
    const long double c = static_cast<long double>((cmyk >> 24) & 0xff) / 255.0L;
    const long double m = static_cast<long double>((cmyk >> 8) & 0xff) / 255.0L;
    const long double y = static_cast<long double>(cmyk & 0xff) / 255.0L;
    const long double k = static_cast<long double>((cmyk >> 16) & 0xff) / 255.0L;
    const auto channel = [k](long double v) { return static_cast<TBpp32>(k * v * 255.0L); };
    return (TBpp32{alpha} << 24) | (channel(c) << 16) | (channel(m) << 8) | channel(y);
}

// Converts the row in place. `n` counts pixels, `transparency` may be null for an opaque row, and
// a null transform selects the plain arithmetic of CmykToRgbPixel, so a file without a usable
// profile still opens.
void PsdCmykRowToRgb(TBpp32* row, const std::uint8_t* transparency, int n, void* transform)
{
    if (!transform) {
        for (int i = 0; i < n; ++i)
            row[i] = CmykToRgbPixel(row[i], transparency ? transparency[i] : 255);
        return;
    }
    // Little CMS takes ink amounts (0 = no ink): the PSD values inverted.
    constexpr int kPiece = 256;
    // The fixed buffers spare an allocation per row; a row of 600 pixels goes through in pieces of
    // 256, 256 and 88. The bytes are reordered from the packed C, K, M, Y to the C, M, Y, K that
    // TYPE_CMYK_8 expects.
    std::uint8_t ink[4 * kPiece];
    std::uint8_t rgb[3 * kPiece];
    for (int start = 0; start < n; start += kPiece) {
        const int count = std::min(kPiece, n - start);
        for (int i = 0; i < count; ++i) {
            const TBpp32 p = row[start + i];
            ink[4 * i] = static_cast<std::uint8_t>(255 - (p >> 24));
            ink[4 * i + 1] = static_cast<std::uint8_t>(255 - ((p >> 8) & 0xff));
            ink[4 * i + 2] = static_cast<std::uint8_t>(255 - (p & 0xff));
            ink[4 * i + 3] = static_cast<std::uint8_t>(255 - ((p >> 16) & 0xff));
        }
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), ink, rgb, static_cast<cmsUInt32Number>(count));
        for (int i = 0; i < count; ++i) {
            // The transform yields three colour bytes and no alpha, so alpha is put back here from
            // the separate plane.
            const TBpp32 a = transparency ? transparency[start + i] : 255;
            row[start + i] = (a << 24) | (TBpp32{rgb[3 * i]} << 16) | (TBpp32{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
        }
    }
}

namespace {

// The type values of an "lsct" block. A record without such a block keeps section 0 and is an
// ordinary layer.
constexpr int kSectionOpenFolder = 1;
constexpr int kSectionClosedFolder = 2;
constexpr int kSectionEnd = 3;

// Filled in two steps: ParseRecord knows the id and the length, and ParseRecords sets the pointer
// once all records are behind it. Until then data.data must not be read.
struct TPsdChannel {
    int id = 0;
    TPsdSpan data;  // compression field included
};

struct TPsdRecord {
    // Held in 64 bits because the file's corners are full 32-bit values: a left of -2000000000 and
    // a right of 2000000000 give a width no int can hold.
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;
    std::vector<TPsdChannel> channels;
    std::uint8_t key[4] = {'n', 'o', 'r', 'm'};
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    std::wstring name;
    int section = 0;
    // Tells a mode that was really stored in the section block from the zeroed default of
    // sectionKey.
    bool hasSectionKey = false;
    std::uint8_t sectionKey[4] = {};
    // What the record has that a layer cannot keep.
    std::array<bool, kPsdLossKinds> losses{};
    // An adjustment or fill layer (see IsGeneratedLayerKey).
    bool generated = false;
    // Index into kPsdForeignBlendKeys, or -1 when the record's mode is not one of those.
    int foreignBlend = -1;
    // The document layer made from the record; -1 for end-of-folder records.
    int layerIndex = -1;

    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
};

// Owns one Little CMS transform and deletes it at the end of the job, whichever way Run returns.
// Copying is ruled out because two owners would delete the same handle.
class CCmsTransform {
public:
    CCmsTransform() = default;
    CCmsTransform(const CCmsTransform&) = delete;
    CCmsTransform& operator=(const CCmsTransform&) = delete;
    ~CCmsTransform()
    {
        if (handle)
            cmsDeleteTransform(handle);
    }
    cmsHTRANSFORM handle = nullptr;
};

std::wstring DecodeName(const char* codecName, const std::uint8_t* bytes, std::size_t n)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    // Without the codec the bytes are read as Latin-1, so a name is still produced, though
    // characters outside ASCII may come out wrong.
    std::wstring name = codec ? codec->toUnicode(raw).toStdWString() : QString::fromLatin1(raw).toStdWString();
    // Some writers count a terminating zero into the name.
    while (!name.empty() && name.back() == L'\0')
        name.pop_back();
    return name;
}

// Keys are four raw bytes without a terminator, so they are compared by length. Blanks count: "hue
// " is a key of its own beside "hue2".
bool KeyIn(const std::uint8_t* key, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (std::memcmp(key, k, 4) == 0)
            return true;
    return false;
}

// Adjustment layers and fill layers. Whether one opens empty or with
// pixels the file stores for it is known only once it is read, and the
// message tells the two apart.
bool IsGeneratedLayerKey(const std::uint8_t* key)
{
    return KeyIn(key, {"levl", "curv", "brit", "blnc", "hue ", "hue2", "selc", "thrs", "nvrt", "post", "mixr",
                       "grdm", "phfl", "expA", "vibA", "blwh", "clrL", "CgEd", "SoCo", "GdFl", "PtFl", "vscg"});
}

// The flag of a one-byte block (the byte and its padding), or `absent`.
int FlagOfBlock(TPsdSpan block, int absent)
{
    return block.size >= 1 ? block.data[0] : absent;
}

// An artboard's descriptor names its background: 1 white, 2 black, 3
// transparent, 4 a colour of its own. Without the value the artboard has
// the default, white.
bool ArtboardHasBackground(TPsdSpan block)
{
    static constexpr char kKey[] = "artboardBackgroundType";
    constexpr std::uint64_t kKeyLength = sizeof(kKey) - 1;
    // The key, the type "long" and the 32-bit value.
    for (std::uint64_t i = 0; i + kKeyLength + 8 <= block.size; ++i) {
        const std::uint8_t* at = block.data + i;
        if (std::memcmp(at, kKey, kKeyLength) != 0 || std::memcmp(at + kKeyLength, "long", 4) != 0)
            continue;
        const std::uint8_t* v = at + kKeyLength + 4;
        const std::uint32_t type = (std::uint32_t{v[0]} << 24) | (std::uint32_t{v[1]} << 16) |
                                   (std::uint32_t{v[2]} << 8) | v[3];
        return type != 3;
    }
    return true;
}

// The kind of loss an additional information block stands for, or -1.
int LossOfBlock(const std::uint8_t* key, TPsdSpan block)
{
    if (KeyIn(key, {"vmsk", "vsms"}))
        return static_cast<int>(EPsdLoss::kVectorMask);
    // Old-style effects give their count after the version; the newer
    // descriptors are there only when the layer has effects.
    if (std::memcmp(key, "lrFX", 4) == 0)
        return block.size >= 4 && ((block.data[2] << 8) | block.data[3]) > 0 ? static_cast<int>(EPsdLoss::kLayerEffects)
                                                                              : -1;
    if (KeyIn(key, {"lfx2", "lmfx"}))
        return static_cast<int>(EPsdLoss::kLayerEffects);
    if (std::memcmp(key, "iOpa", 4) == 0)
        return block.size >= 1 && block.data[0] != 255 ? static_cast<int>(EPsdLoss::kFillOpacity) : -1;
    if (KeyIn(key, {"TySh", "tySh"}))
        return static_cast<int>(EPsdLoss::kTextLayer);
    if (KeyIn(key, {"SoLd", "SoLE", "PlLd"}))
        return static_cast<int>(EPsdLoss::kSmartObject);
    if (std::memcmp(key, "knko", 4) == 0)
        return FlagOfBlock(block, 0) != 0 ? static_cast<int>(EPsdLoss::kKnockout) : -1;
    // Clipped layers blend as a group unless the flag is cleared; interior
    // effects blend as a group only when it is set.
    if (std::memcmp(key, "clbl", 4) == 0)
        return FlagOfBlock(block, 1) == 0 ? static_cast<int>(EPsdLoss::kGroupBlending) : -1;
    if (std::memcmp(key, "infx", 4) == 0)
        return FlagOfBlock(block, 0) != 0 ? static_cast<int>(EPsdLoss::kGroupBlending) : -1;
    // One 32-bit channel number per channel left out of the blending.
    if (std::memcmp(key, "brst", 4) == 0)
        return block.size >= 4 ? static_cast<int>(EPsdLoss::kChannelRestrictions) : -1;
    if (KeyIn(key, {"artb", "artd", "abdd"}))
        return ArtboardHasBackground(block) ? static_cast<int>(EPsdLoss::kArtboardBackground) : -1;
    return -1;
}

// Runs one read. The bytes, the document and the options belong to the caller and must outlive the
// job, since layout_ and records_ keep spans into the file instead of copies.
class CPsdReadJob {
public:
    CPsdReadJob(TPsdSpan file, CMangaDocument& doc, TPsdOpenOptions& options, TProgressCallback progress)
        : file_(file), doc_(doc), options_(options), progress_(progress)
    {
    }

    bool Run();

private:
    // Returns false so that Run can record the reason and leave in a single statement.
    bool Fail(EPsdError error)
    {
        options_.error = error;
        return false;
    }
    const TPsdHeader& Header() const { return layout_.header; }
    bool IsCmyk() const { return Header().mode == kPsdModeCmyk; }

    void ReadResources();
    void ReadCmykProfile(TPsdSpan embedded);
    EPsdError ParseRecords();
    EPsdError ParseRecord(CPsdCursor& c, std::uint64_t end, TPsdRecord& r);
    void CollectLosses();
    EPsdError BuildLayers();
    EPsdError DecodeRecord(const TPsdRecord& r, CMangaLayer& layer);
    void FinishLayer(CMangaLayer& layer);
    void BuildTree();
    EPsdError ReadMergedImage();

    TPsdSpan file_;
    CMangaDocument& doc_;
    TPsdOpenOptions& options_;
    TProgressCallback progress_;
    TPsdLayout layout_;
    // Red, green and blue planes of 256 entries each, so entry i is found at i, 256 + i and 512 +
    // i. Entries a short colour table does not reach stay zero.
    std::array<std::uint8_t, 768> palette_{};
    // Counts records, folder ends included, so it is not a layer index. Run translates it through
    // layerIndex at the end.
    int targetRecord_ = -1;
    bool sawCmykProfile_ = false;
    bool cmykToSrgb_ = false;
    CCmsTransform cmyk_;
    std::vector<TPsdRecord> records_;
};

// The order is the contract here: checks first, then the reset, then resources, pixels and the
// loss report. A file refused by the checks leaves the caller's document as it was.
bool CPsdReadJob::Run()
{
    // The options come from the caller and may carry the results of an earlier read, so the fields
    // the reader sets are cleared before anything can fail.
    options_.warnings = 0;
    options_.error = EPsdError::kNone;
    options_.losses = TPsdLosses();
    const EPsdError parsed = ParsePsdLayout(file_, layout_);
    if (parsed != EPsdError::kNone)
        return Fail(parsed);
    const TPsdHeader& h = Header();
    const EPsdError supported = CheckPsdHeader(h);
    if (supported != EPsdError::kNone)
        return Fail(supported);

    if (h.mode == kPsdModeIndexed) {
        const std::size_t n = std::min<std::size_t>(palette_.size(), layout_.colourModeData.size);
        if (n > 0)
            std::memcpy(palette_.data(), layout_.colourModeData.data, n);
    }
    // Everything that can be judged without decoding pixels is judged
    // before the document is touched.
    EPsdError error = ParseRecords();
    if (error != EPsdError::kNone)
        return Fail(error);
    // Bitmap and indexed images cannot carry layers; whatever records such
    // a file holds, its merged image is what it shows. So does a file whose
    // records are all folder ends.
    const bool noLayer = std::all_of(records_.begin(), records_.end(),
                                     [](const TPsdRecord& r) { return r.section == kSectionEnd; });
    // An empty records_ is the switch for everything that follows: it selects the merged image as
    // the source of pixels and leaves CollectLosses with nothing but the extra channels to report.
    if (h.mode == kPsdModeBitmap || h.mode == kPsdModeIndexed || noLayer)
        records_.clear();
    // The merged image is only a picture of the layers: a file read from
    // its records does not depend on it.
    if (records_.empty()) {
        error = CheckPsdMergedImage(file_, layout_);
        if (error != EPsdError::kNone)
            return Fail(error);
    }

    // From here a failure leaves an empty canvas of the file's size, never
    // a half-read document.
    const auto refuse = [&](EPsdError e) {
        (void)doc_.Create(h.width, h.height, 2);
        return Fail(e);
    };
    if (!doc_.Reset(h.width, h.height))
        return refuse(EPsdError::kOutOfMemory);
    // The file's guides and resolution are optional resources. Setting defaults before
    // ReadResources means a file without them does not inherit the values of the document that was
    // there before.
    doc_.guides.clear();
    doc_.SetResolution(kDefaultResolution);
    ReadResources();
    if (IsCmyk()) {
        // The pixels will be converted by plain arithmetic in both cases, whether no profile was
        // embedded or the embedded one gave no transform.
        if (!sawCmykProfile_ || !cmyk_.handle)
            options_.warnings |= kPsdWarnCmykWithoutProfile;
        if (cmykToSrgb_)
            options_.warnings |= kPsdWarnCmykProfileToSrgb;
    }

    // A tile the stores could not make would leave a hole in a document
    // read as whole.
    const std::uint64_t missed = MissedDocumentTiles(doc_);
    error = records_.empty() ? ReadMergedImage() : BuildLayers();
    if (error == EPsdError::kNone && MissedDocumentTiles(doc_) != missed)
        error = EPsdError::kOutOfMemory;
    if (error != EPsdError::kNone)
        return refuse(error);
    // Must come after BuildLayers, because whether an adjustment or fill layer ended up with
    // pixels can be seen only on the finished layer.
    CollectLosses();

    // The topmost layer is the default. The file's target layer replaces it only if the number
    // lies within the records and that record became a layer; a folder end has layerIndex -1 and
    // is passed over.
    int active = doc_.LayerCount() - 1;
    if (targetRecord_ >= 0 && targetRecord_ < static_cast<int>(records_.size()) &&
        records_[static_cast<std::size_t>(targetRecord_)].layerIndex >= 0)
        active = records_[static_cast<std::size_t>(targetRecord_)].layerIndex;
    doc_.SetActiveLayer(std::max(active, 0));
    return true;
}

// --- Image resources -------------------------------------------------------------

void CPsdReadJob::ReadResources()
{
    ForEachPsdResource(layout_.resources, [this](int id, TPsdSpan data) {
        CPsdCursor c(data);
        switch (id) {
        // Each resolution is a 32-bit value followed by two 16-bit display units, which are
        // skipped.
        case kPsdResourceResolution: {
            if (data.size < 12)
                break;
            const std::int64_t horizontal = c.U32();
            c.Skip(4);
            const std::int64_t vertical = c.U32();
            // 16.16 values: 72 dpi may be stored as 71.99998.
            doc_.SetResolution(static_cast<int>((horizontal + vertical + 0x10000) >> 17));
            break;
        }
        case kPsdResourceTargetLayer:
            if (data.size == 2)
                targetRecord_ = c.U16();
            break;
        case kPsdResourceGuides: {
            if (data.size < 16)
                break;
            c.Seek(12);
            // The guides follow a 16-byte header whose last four bytes are the count, at 5 bytes
            // per guide. The declared count is cut to what the data can hold: a resource of 26
            // bytes has room for (26 - 16) / 5 = 2, whatever the count says.
            const std::uint64_t count = std::min<std::uint64_t>(c.U32(), (data.size - 16) / 5);
            doc_.guides.clear();
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::int32_t position = c.I32();
                const int direction = c.U8();
                if (direction == 0 || direction == 1)
                    doc_.guides.push_back(TGuide{direction, position * 0.03125});
            }
            break;
        }
        case kPsdResourceIcc:
            if (data.size == 0 || data.size > static_cast<std::uint64_t>(kMaxIccFileSize))
                break;
            // What a profile is used for depends on the mode. For CMYK it drives the conversion of
            // the pixels, for RGB it is handed to the document's colour manager, and in the other
            // modes it is ignored.
            if (IsCmyk()) {
                ReadCmykProfile(data);
            } else if (Header().mode == kPsdModeRgb) {
                CColorManager& cm = *doc_.colorManager;
                if (cm.SetRgbProfileData(data.data, static_cast<int>(data.size)))
                    cm.SetEnabled(true);
            }
            break;
        default:
            break;
        }
    });
}

// Prepares the transform that DecodeRecord and ReadMergedImage pass to PsdCmykRowToRgb. The target
// is the monitor's profile when one can be read, otherwise sRGB.
void CPsdReadJob::ReadCmykProfile(TPsdSpan embedded)
{
    sawCmykProfile_ = true;
    // A file may hold more than one profile resource. The last one wins, and the earlier transform
    // has to be freed before its handle is overwritten.
    if (cmyk_.handle) {
        cmsDeleteTransform(cmyk_.handle);
        cmyk_.handle = nullptr;
    }
    CColorManager& cm = *doc_.colorManager;
    std::vector<std::uint8_t> monitor;
    const std::wstring monitorPath = MonitorProfilePath();
    const bool haveMonitor =
        !monitorPath.empty() && ReadWholeFile(monitorPath, kMaxIccFileSize, monitor) && !monitor.empty();
    cmsHPROFILE in = cmsOpenProfileFromMem(embedded.data, static_cast<cmsUInt32Number>(embedded.size));
    cmsHPROFILE out = haveMonitor ? cmsOpenProfileFromMem(monitor.data(), static_cast<cmsUInt32Number>(monitor.size()))
                                  : cmsCreate_sRGBProfile();
    // Either profile may have failed to open. The handle then stays null, which the row conversion
    // understands as no transform.
    if (in && out)
        cmyk_.handle = cmsCreateTransform(in, TYPE_CMYK_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    // A Little CMS transform does not need its profiles once it has been created, so both are
    // closed here whether or not that succeeded.
    if (in)
        cmsCloseProfile(in);
    if (out)
        cmsCloseProfile(out);

    // With a monitor profile the document is also switched to the CMYK view with both profiles in
    // its colour manager. Without one only the CMYK profile is kept, and cmykToSrgb_ makes Run
    // raise the warning.
    if (haveMonitor) {
        (void)cm.SetRgbProfileData(monitor.data(), static_cast<int>(monitor.size()));
        (void)cm.SetCmykProfileData(embedded.data, static_cast<int>(embedded.size));
        cm.SetEnabled(true);
        cm.SetCmykView(true);
        cmykToSrgb_ = false;
    } else {
        (void)cm.SetCmykProfileData(embedded.data, static_cast<int>(embedded.size));
        cmykToSrgb_ = true;
    }
}

// --- Layer records ------------------------------------------------------------------

EPsdError CPsdReadJob::ParseRecords()
{
    records_.clear();
    const TPsdSpan section = layout_.layerAndMask;
    if (section.size == 0)
        return EPsdError::kNone;
    CPsdCursor c(section);
    const std::uint32_t infoLength = c.U32();
    if (!c.Ok() || infoLength == 0)
        return EPsdError::kNone;
    if (infoLength > c.Remaining())
        return EPsdError::kTruncated;
    const std::uint64_t infoEnd = c.Position() + infoLength;
    int count = c.I16();
    if (!c.Ok())
        return EPsdError::kDamagedLayers;
    // The sign only says that the first extra channel of the merged image is transparency; the
    // number of records is the absolute value.
    count = count < 0 ? -count : count;
    if (count == 0)
        return EPsdError::kNone;
    // Each record takes at least 34 bytes, so a count the section cannot
    // hold is refused before anything is allocated for it.
    if (static_cast<std::uint64_t>(count) * 34 > infoEnd - c.Position())
        return EPsdError::kDamagedLayers;
    records_.resize(static_cast<std::size_t>(count));
    for (TPsdRecord& r : records_) {
        const EPsdError e = ParseRecord(c, infoEnd, r);
        if (e != EPsdError::kNone)
            return e;
    }
    // Channel data follows the records, record by record, each channel as
    // long as its record says.
    std::uint64_t pos = c.Position();
    for (TPsdRecord& r : records_)
        for (TPsdChannel& ch : r.channels) {
            const std::uint64_t length = ch.data.size;
            if (length > infoEnd - pos)
                return EPsdError::kTruncated;
            ch.data.data = section.data + pos;
            pos += length;
        }

    // Folder ends are left out of the limit because BuildLayers makes no layer for them.
    int layers = 0;
    for (const TPsdRecord& r : records_)
        layers += r.section != kSectionEnd ? 1 : 0;
    return layers > kMaxLayerCount ? EPsdError::kTooManyLayers : EPsdError::kNone;
}

// Reads one record and leaves the cursor at the start of the next. Everything up to the extra
// data's length is required; inside the extra data a broken mask, range or name fails the record,
// while a broken block only ends the list.
EPsdError CPsdReadJob::ParseRecord(CPsdCursor& c, std::uint64_t end, TPsdRecord& r)
{
    r.top = c.I32();
    r.left = c.I32();
    r.bottom = c.I32();
    r.right = c.I32();
    const int channels = c.U16();
    if (!c.Ok() || c.Position() > end)
        return EPsdError::kTruncated;
    // Both sides must fit an int because DecodeRecord hands the height on as one. The channel
    // count is checked before the vector is sized by it.
    if (channels > kPsdMaxChannels || r.Width() > 0x7fffffff || r.Height() > 0x7fffffff)
        return EPsdError::kDamagedLayers;
    // Some writers give empty records (fill layers above all) an upside-down
    // rectangle; it holds no pixels either way.
    if (r.Width() < 0 || r.Height() < 0) {
        r.bottom = r.top;
        r.right = r.left;
    }
    r.channels.resize(static_cast<std::size_t>(channels));
    for (TPsdChannel& ch : r.channels) {
        ch.id = c.I16();
        // Only the length for now; where the data lies is known once every
        // record has been read.
        ch.data.size = c.U32();
        // A mask is noted either here, by its channel, or below, by a mask rectangle with an area.
        // Both set the same flag, so the layer is reported once.
        if (ch.id == kPsdChannelUserMask || ch.id == kPsdChannelRealUserMask)
            r.losses[static_cast<std::size_t>(EPsdLoss::kLayerMask)] = true;
    }
    // The results are judged only after the fixed fields have all been read. The key may be copied
    // out only once c.Ok() has confirmed its four bytes were there.
    const bool signature = c.Tag("8BIM");
    const TPsdSpan key = c.Bytes(4);
    r.opacity = c.U8();
    r.clipping = c.U8();
    r.flags = c.U8();
    c.Skip(1);
    const std::uint32_t extraLength = c.U32();
    if (!c.Ok() || c.Position() > end)
        return EPsdError::kTruncated;
    if (!signature || extraLength > end - c.Position())
        return EPsdError::kDamagedLayers;
    std::memcpy(r.key, key.data, 4);
    r.foreignBlend = PsdForeignBlendIndex(r.key);
    if (extraLength == 0)
        return EPsdError::kNone;

    // The extra data: mask data (only looked at), blending ranges (passed
    // over), the name, then additional information blocks.
    CPsdCursor e(c.Bytes(extraLength));
    CPsdCursor mask(e.Bytes(e.U32()));
    const std::int64_t maskTop = mask.I32();
    const std::int64_t maskLeft = mask.I32();
    const std::int64_t maskBottom = mask.I32();
    const std::int64_t maskRight = mask.I32();
    if (mask.Ok() && maskBottom > maskTop && maskRight > maskLeft)
        r.losses[static_cast<std::size_t>(EPsdLoss::kLayerMask)] = true;
    e.Skip(e.U32());
    const int nameLength = e.U8();
    const TPsdSpan name = e.Bytes(static_cast<std::uint64_t>(nameLength));
    if (!e.Ok())
        return EPsdError::kDamagedLayers;
    r.name = DecodeName("Shift-JIS", name.data, name.size);
    // The length byte and the name together are padded to a multiple of four: 5 characters make 6
    // bytes and 2 are skipped, 3 characters make 4 and none are.
    const int rest = (nameLength + 1) % 4;
    if (rest != 0)
        e.Skip(static_cast<std::uint64_t>(4 - rest));

    // A block that does not fit ends the blocks.
    while (e.Ok() && e.Remaining() >= 12) {
        e.Skip(4);
        const TPsdSpan blockKey = e.Bytes(4);
        const std::uint32_t length = e.U32();
        const TPsdSpan block = e.Bytes(length);
        if (!e.Ok())
            break;
        CPsdCursor b(block);
        if (std::memcmp(blockKey.data, "luni", 4) == 0) {
            const std::uint32_t units = b.U32();
            // Dividing the remaining bytes instead of doubling `units` keeps a huge count from
            // wrapping. The Unicode name replaces the Shift-JIS one; if it does not fit, the older
            // name stays.
            if (b.Ok() && units <= b.Remaining() / 2) {
                const TPsdSpan text = b.Bytes(std::uint64_t{units} * 2);
                r.name = DecodeName("UTF-16BE", text.data, text.size);
            }
        } else if (std::memcmp(blockKey.data, "lsct", 4) == 0) {
            const std::uint32_t type = b.U32();
            if (b.Ok() && type >= kSectionOpenFolder && type <= kSectionEnd)
                r.section = static_cast<int>(type);
            // The block holds the type at 0, a signature at 4 and the blend key at 8. The key is
            // optional, so a shorter block still sets the type.
            if (block.size >= 12) {
                r.hasSectionKey = true;
                std::memcpy(r.sectionKey, block.data + 8, 4);
            }
        } else if (IsGeneratedLayerKey(blockKey.data)) {
            // Kept apart from the losses because its kind, with or without pixels, is settled only
            // in CollectLosses.
            r.generated = true;
        } else {
            const int loss = LossOfBlock(blockKey.data, block);
            if (loss >= 0)
                r.losses[static_cast<std::size_t>(loss)] = true;
        }
    }
    // A folder's mode is the one in its section block.
    if (r.hasSectionKey)
        r.foreignBlend = PsdForeignBlendIndex(r.sectionKey);
    return EPsdError::kNone;
}

// Walks the records in file order, bottom layer first, which gives each list of names the order
// that TPsdLosses promises.
void CPsdReadJob::CollectLosses()
{
    TPsdLosses& out = options_.losses;
    for (const TPsdRecord& r : records_) {
        if (r.section == kSectionEnd)
            continue;
        for (int kind = 0; kind < kPsdLossKinds; ++kind)
            if (r.losses[static_cast<std::size_t>(kind)])
                out.Add(static_cast<EPsdLoss>(kind), r.name);
        if (r.generated) {
            const CMangaLayer* layer = doc_.GetLayer(r.layerIndex);
            const bool pixels = layer && layer->HasPixelContent();
            out.Add(pixels ? EPsdLoss::kGeneratedPixels : EPsdLoss::kAdjustmentLayer, r.name);
        }
        if (r.foreignBlend >= 0) {
            out.Add(EPsdLoss::kBlendMode, r.name);
            // Pushed together with the name above: blendModes and names[kBlendMode] are parallel
            // lists, and an entry in only one would pair all later names with the wrong mode.
            out.blendModes.push_back(r.foreignBlend);
        }
    }
    for (const std::wstring& name : PsdMergedForm(layout_).extraChannels)
        out.Add(EPsdLoss::kExtraChannels, name);
}

// --- Layers ----------------------------------------------------------------------------

EPsdError CPsdReadJob::BuildLayers()
{
    const int count = static_cast<int>(records_.size());
    for (int i = 0; i < count; ++i) {
        TPsdRecord& r = records_[static_cast<std::size_t>(i)];
        ReportProgressCount(progress_, i, count);
        if (r.section == kSectionEnd)
            continue;
        int index = 0;
        CMangaLayer* layer = doc_.AddLayer32(&index, false);
        if (!layer)
            return EPsdError::kOutOfMemory;
        // Needed later by BuildTree, CollectLosses and the choice of the active layer, which all
        // go from the record to its layer.
        r.layerIndex = index;
        layer->name = r.name;
        PsdBlendKeyToMode(r.key, *layer);
        layer->alpha = r.opacity;
        layer->clipping = r.clipping & 1;
        layer->protectAlpha = r.flags & 1;
        // Bit 1 of the flags means hidden, so it is turned round here; bit 0 above protects the
        // transparency and is taken as it is.
        layer->visible = (r.flags & 2) ? 0 : 1;
        if (r.section == kSectionOpenFolder || r.section == kSectionClosedFolder) {
            layer->kind = kLayerFolder;
            layer->SetFolderOpen(r.section == kSectionOpenFolder);
            // Applied after the record's own key so that it wins: for a folder the mode in the
            // section block is the one that counts.
            if (r.hasSectionKey)
                PsdBlendKeyToMode(r.sectionKey, *layer);
            // A folder has no pixels to decode, so any channel data its record carries is left
            // unread.
            continue;
        }
        const EPsdError e = DecodeRecord(r, *layer);
        if (e != EPsdError::kNone)
            return e;
        FinishLayer(*layer);
    }
    BuildTree();
    return EPsdError::kNone;
}

// Decodes one record's channels side by side, row by row, into the layer's store. Returning kNone
// without writing anything is normal for records with an empty rectangle, one entirely outside the
// kept area, or no colour channel.
EPsdError CPsdReadJob::DecodeRecord(const TPsdRecord& r, CMangaLayer& layer)
{
    const std::int64_t docW = doc_.width;
    const std::int64_t docH = doc_.height;
    // What is kept: the record's rectangle inside one canvas size around
    // the canvas.
    const std::int64_t x0 = std::max(r.left, -docW);
    const std::int64_t y0 = std::max(r.top, -docH);
    const std::int64_t x1 = std::min(r.right, 2 * docW);
    const std::int64_t y1 = std::min(r.bottom, 2 * docH);
    if (r.Width() == 0 || r.Height() == 0 || x0 >= x1 || y0 >= y1)
        return EPsdError::kNone;

    // The channels this file's mode gives meaning to; the others (user
    // masks and extra channels) are passed over.
    const int mode = Header().mode;
    // Colour channels are numbered from 0 and transparency is -1, so the range test below admits
    // transparency and the mode's own colours while masks, with ids below -1, fall out.
    const int colourChannels = mode == kPsdModeCmyk ? 4 : mode == kPsdModeRgb ? 3 : 1;
    struct TSource {
        int id;
        CPsdRowSource rows;
    };
    std::vector<TSource> sources;
    bool hasTransparency = false;
    bool hasColour = false;
    const int height = static_cast<int>(r.Height());
    for (const TPsdChannel& ch : r.channels) {
        if (ch.id < kPsdChannelTransparency || ch.id >= colourChannels)
            continue;
        // Two bytes of compression method come before the data of each channel, so anything
        // shorter is damaged.
        if (ch.data.size < 2)
            return EPsdError::kDamagedImageData;
        const int compression = (ch.data.data[0] << 8) | ch.data.data[1];
        const TPsdSpan body{ch.data.data + 2, ch.data.size - 2};
        TSource source{ch.id, {}};
        bool ok = false;
        if (compression == 0) {
            ok = source.rows.InitRaw(body, r.Width(), height);
        } else if (compression == 1) {
            // PackBits data starts with a table of 16-bit lengths, one per row. 100 rows take 200
            // bytes, and the packed rows follow.
            const std::uint64_t table = std::uint64_t{static_cast<std::uint32_t>(height)} * 2;
            ok = table <= body.size &&
                 source.rows.InitPackBits(TPsdSpan{body.data, table}, TPsdSpan{body.data + table, body.size - table},
                                          r.Width(), height);
        } else {
            return EPsdError::kUnsupportedCompression;
        }
        if (!ok)
            return EPsdError::kDamagedImageData;
        hasTransparency = hasTransparency || ch.id == kPsdChannelTransparency;
        hasColour = hasColour || ch.id >= 0;
        sources.push_back(std::move(source));
    }
    // A record without any colour channel has nothing to show.
    if (!hasColour)
        return EPsdError::kNone;

    // The store reaches from the kept rectangle to the canvas; negative
    // corners become the layer's offsets.
    const int ofsx = static_cast<int>(std::min<std::int64_t>(x0, 0));
    const int ofsy = static_cast<int>(std::min<std::int64_t>(y0, 0));
    const int storeW = static_cast<int>(std::max(docW, x1) - ofsx);
    const int storeH = static_cast<int>(std::max(docH, y1) - ofsy);
    if (storeW != layer.GetWidth() || storeH != layer.GetHeight()) {
        if (!layer.Resize(storeW, storeH))
            return EPsdError::kOutOfMemory;
    }
    layer.ofsx = ofsx;
    layer.ofsy = ofsy;

    TiledImage32& store = layer.store32;
    const int keptW = static_cast<int>(x1 - x0);
    // Columns to drop at the left of each decoded row; for a record starting at -1500 and kept
    // from -1000 that is 500.
    const std::int64_t from = x0 - r.left;
    const int storeX = static_cast<int>(x0 - ofsx);
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(keptW));
    std::vector<std::uint8_t> transparency(static_cast<std::size_t>(keptW), 255);
    const bool cmyk = mode == kPsdModeCmyk;
    // Only the kept rows are visited; the rows above them are passed over,
    // those below are never reached.
    const int firstRow = static_cast<int>(y0 - r.top);
    const int endRow = static_cast<int>(y1 - r.top);
    // Each channel's source is read strictly forward, so all of them must be brought to the same
    // first row before the loop.
    for (TSource& s : sources)
        s.rows.SkipRows(firstRow);
    for (int y = firstRow; y < endRow; ++y) {
        const std::int64_t docY = r.top + y;
        const int storeY = static_cast<int>(docY - ofsy);
        TBpp32* buffer = store.ReadRow(store.rowBuffer, storeX, storeY, keptW);
        if (!buffer)
            return EPsdError::kOutOfMemory;
        TBpp32* row = buffer + storeX;
        // Clears the row first, so that it holds nothing but what this record's channels put into
        // it.
        std::fill(row, row + keptW, 0u);
        for (TSource& s : sources) {
            // The channels come in file order and each advances by one row per pass, which keeps
            // them in step. A row that does not decode refuses the whole file.
            if (!s.rows.Next(plane.data(), from, keptW))
                return EPsdError::kDamagedImageData;
            if (cmyk)
                PsdCmykChannelToLayer(row, transparency.data(), plane.data(), keptW, s.id);
            else if (colourChannels == 1)
                PsdGreyAlphaChannelToLayer(row, plane.data(), keptW, s.id);
            else
                PsdRgbChannelToLayer(row, plane.data(), keptW, s.id);
        }
        // Converted only when all channels are in the row, since every RGB value depends on K as
        // well. Until then the four bytes hold ink and alpha waits in its own plane.
        if (cmyk) {
            PsdCmykRowToRgb(row, hasTransparency ? transparency.data() : nullptr, keptW, cmyk_.handle);
        } else if (!hasTransparency) {
            for (int i = 0; i < keptW; ++i)
                row[i] |= 0xff000000u;
        }
        if (options_.luminanceToAlpha) {
            for (int i = 0; i < keptW; ++i) {
                const TBpp32 p = row[i];
                const TBpp32 a = p >> 24;
                if (a == 0)
                    continue;
                const int lum = Luminance(reinterpret_cast<const std::uint8_t*>(&row[i]));
                // Ink is strong where the pixel is dark: alpha 200 with luminance 100 gives 200 x
                // 155 / 255 = 121, white becomes fully transparent and black keeps its alpha. The
                // colour bytes become zero, which is black.
                row[i] = ((a * static_cast<TBpp32>(255 - lum) / 255) << 24);
            }
        }
        (void)store.WriteRow(buffer, storeX, storeY, keptW);
    }
    store.CompactAll();
    return EPsdError::kNone;
}

// A 32-bit layer whose visible pixels are all opaque and of one colour
// becomes a 1-bit layer; anything else stays as it is.
void ReduceTo1BitIfLossless(CMangaLayer& layer)
{
    if (layer.kind != kLayer32bpp)
        return;
    const TiledImage32& s = layer.store32;
    for (int i = 0; i < s.tileCount; ++i) {
        // A tile that is not allocated stands for a uniform area of its fill value, so testing
        // that one alpha covers the whole tile.
        const TBpp32 fill = s.fills[i] >> 24;
        if (!s.tiles[i]) {
            if (fill != 0 && fill != 255)
                return;
            continue;
        }
        const TBpp32* p = s.tiles[i]->Data();
        for (int k = 0; k < kTileSize * kTileSize; ++k) {
            const TBpp32 a = p[k] >> 24;
            if (a != 0 && a != 255)
                return;
        }
    }
    // The reduction takes two steps, from 32 to 8 bits and on to 1. The alphas were checked
    // beforehand because a layer of one colour with soft edges would pass the first step and lose
    // them in the second.
    if (layer.ReduceSingleColour32() && layer.kind == kLayer8bpp)
        (void)layer.Reduce8To1();
}

void CPsdReadJob::FinishLayer(CMangaLayer& layer)
{
    // Comes first because DecodeRecord may have given the layer a store larger than the canvas and
    // negative offsets. Levels and histogram are built last, from the pixels that remain.
    layer.NormalizeToCanvas(doc_.width, doc_.height);
    if (options_.reduceTo1Bit) {
        ReduceTo1BitIfLossless(layer);
        if (layer.kind == kLayer1bpp)
            return;
    }
    layer.RebuildLevels();
    layer.ComputeHistogram();
}

// Runs after all layers exist, since it works with their indices and ids. For the records A, end,
// B, C, folder F, D, the end opens a group, B and C join it, F becomes their parent, and A and D
// stay at the top level.
void CPsdReadJob::BuildTree()
{
    // Bottom to top, an end-of-folder record opens a group that the next
    // unmatched folder record closes; everything in between belongs to that
    // folder. Unmatched records stay at the top level.
    std::vector<std::vector<int>> open;
    for (const TPsdRecord& r : records_) {
        if (r.section == kSectionEnd) {
            open.emplace_back();
            continue;
        }
        const int index = r.layerIndex;
        if ((r.section == kSectionOpenFolder || r.section == kSectionClosedFolder) && !open.empty()) {
            const int folderId = doc_.GetLayer(index)->id;
            for (const int member : open.back())
                doc_.GetLayer(member)->parentId = folderId;
            // The group is closed before the folder itself is filed below, so a nested folder
            // lands in the enclosing group and not in its own.
            open.pop_back();
        }
        if (!open.empty())
            open.back().push_back(index);
    }
}

// --- Merged image ------------------------------------------------------------------------

EPsdError CPsdReadJob::ReadMergedImage()
{
    const TPsdHeader& h = Header();
    const int depth = PsdDocumentDepth(h);
    // The sink reads rows 0 to 3 for CMYK and 0 to 2 for RGB without a further check, so files
    // with fewer channels must be refused here.
    if (h.mode == kPsdModeCmyk && h.channels < 4)
        return EPsdError::kBadSize;
    if (h.mode == kPsdModeRgb && h.channels < 3)
        return EPsdError::kBadSize;
    int index = 0;
    CMangaLayer* layer = depth == 32 ? doc_.AddLayer32(&index, false)
                         : depth == 8 ? doc_.AddLayer8(&index, false, 0)
                                      : doc_.AddLayer1(&index, false);
    if (!layer)
        return EPsdError::kOutOfMemory;
    // RGB and grey images may carry their transparency in the channel after
    // the colour.
    const TPsdMergedForm form = PsdMergedForm(layout_);
    const int alphaChannel =
        depth == 32 && (h.mode == kPsdModeRgb || h.mode == kPsdModeGrey) ? form.transparency : -1;
    // Channels are requested from 0 up to the transparency; spot and alpha channels beyond that
    // are not read here and only their names reach the loss report.
    const int channels = alphaChannel >= 0 ? alphaChannel + 1 : PsdColourChannels(h.mode);
    const int width = h.width;
    // The merged image has no transparency plane; CMYK placement needs one.
    std::vector<std::uint8_t> unusedTransparency(static_cast<std::size_t>(width));
    TiledImage32& s32 = layer->store32;
    TiledImage8& s8 = layer->store8;
    TiledImage1& s1 = layer->store1;

    // Called once per row with one pointer per requested channel. It has no result, so a row that
    // cannot be fetched is just skipped, and Run looks for missed tiles afterwards.
    const auto sink = [&](int y, const std::uint8_t* const* rows) {
        ReportProgress(progress_, y, h.height);
        if (depth == 1) {
            TBpp1* row = s1.ReadRow(s1.rowBuffer, 0, y, width);
            if (!row)
                return;
            const int bytes = (width + 7) / 8;
            for (int b = 0; b < bytes; ++b) {
                std::uint8_t v = rows[0][b];
                ReverseBits8(&v);
                row[b] = v;
            }
            // Padding bits past the last pixel stay clear.
            if (width % 8 != 0)
                row[bytes - 1] &= static_cast<std::uint8_t>((1u << (width % 8)) - 1);
            (void)s1.WriteRow(row, 0, y, width);
            return;
        }
        if (depth == 8) {
            TBpp8* row = s8.ReadRow(s8.rowBuffer, 0, y, width);
            if (!row)
                return;
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<TBpp8>(255 - rows[0][x]);
            (void)s8.WriteRow(row, 0, y, width);
            return;
        }
        TBpp32* row = s32.ReadRow(s32.rowBuffer, 0, y, width);
        if (!row)
            return;
        switch (h.mode) {
        case kPsdModeCmyk:
            for (int ch = 0; ch < 4; ++ch)
                PsdCmykChannelToLayer(row, unusedTransparency.data(), rows[ch], width, ch);
            PsdCmykRowToRgb(row, nullptr, width, cmyk_.handle);
            break;
        case kPsdModeRgb:
            for (int ch = 0; ch < 3; ++ch)
                PsdRgbChannelToLayer(row, rows[ch], width, ch);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
            break;
        case kPsdModeIndexed:
            for (int x = 0; x < width; ++x) {
                const int i = rows[0][x];
                // The index picks one byte from each palette plane; the pixel is opaque.
                row[x] = 0xff000000u | (TBpp32{palette_[i]} << 16) | (TBpp32{palette_[256 + i]} << 8) |
                         palette_[512 + i];
            }
            break;
        case kPsdModeBitmap:
            // Bit 7 of each byte is the leftmost pixel, and a set bit is black.
            for (int x = 0; x < width; ++x)
                row[x] = ((rows[0][x >> 3] >> (7 - (x & 7))) & 1) ? 0xff000000u : 0xffffffffu;
            break;
        default:
            PsdGreyChannelToLayer(row, rows[0], width);
            break;
        }
        // Replaces the opaque alpha set by the branches above. When the file stores colours
        // blended over white, they are restored with this alpha, so it has to be in the pixel
        // first.
        if (alphaChannel >= 0) {
            for (int x = 0; x < width; ++x) {
                const TBpp32 p = (row[x] & 0x00ffffffu) | (TBpp32{rows[alphaChannel][x]} << 24);
                row[x] = form.overWhite ? PsdUnblendFromWhite(p) : p;
            }
        }
        (void)s32.WriteRow(row, 0, y, width);
    };
    const EPsdError e = ReadPsdMergedRows(file_, layout_, channels, sink);
    if (e != EPsdError::kNone)
        return e;
    if (depth == 32)
        s32.CompactAll();
    else if (depth == 8)
        s8.CompactAll();
    else
        s1.CompactAll();
    // Follows the last row because the levels are derived from the finished pixels.
    layer->RebuildLevels();
    return EPsdError::kNone;
}

} // namespace

// The bytes must stay valid during the call but not after it, as the job that points into them
// ends here.
bool ReadPsdFromMemory(const std::uint8_t* data, std::size_t size, CMangaDocument& document,
                       TPsdOpenOptions& options, TProgressCallback progress)
{
    // Out of memory an open fails like any other; thrown, the exception
    // would end the program with every open document.
    return FalseWhenOutOfMemory(
        [&] {
            CPsdReadJob job(TPsdSpan{data, size}, document, options, progress);
            return job.Run();
        },
        options.error, EPsdError::kOutOfMemory);
}

bool ReadPsd(const std::wstring& path, CMangaDocument& document, TPsdOpenOptions& options,
             TProgressCallback progress)
{
    return FalseWhenOutOfMemory(
        [&] {
            // Lives until the nested call has returned, since that call reads directly from the
            // mapping.
            CPsdFileBytes bytes;
            if (!bytes.Open(path)) {
                // Run clears these fields at its start but is not reached when the file does not
                // open, so results of an earlier read are cleared here.
                options.warnings = 0;
                options.error = EPsdError::kCannotOpen;
                options.losses = TPsdLosses();
                return false;
            }
            const TPsdSpan span = bytes.Span();
            return ReadPsdFromMemory(span.data, static_cast<std::size_t>(span.size), document, options, progress);
        },
        options.error, EPsdError::kOutOfMemory);
}

} // namespace vorn
