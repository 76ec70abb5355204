// qpdf 11: the smart pointers of its interface are the standard ones.
#define POINTERHOLDER_TRANSITION 4

#include "documents/pdf_images.h"

#include <optional>
#include <utility>

#include <QStringList>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <leptonica/allheaders.h>

#include "documents/document_error.h"
#include "documents/image_decoding.h"
#include "documents/pdf_structure.h"

namespace korval {

namespace {

class ImageError : public std::runtime_error {
    using runtime_error::runtime_error;
};

QByteArray bytes_of(const std::shared_ptr<Buffer>& buffer)
{
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<int>(buffer->getSize()));
}

int int_value(QPDFObjectHandle dict, const char* key, int fallback)
{
    QPDFObjectHandle value = dict.getKey(key);
    return value.isInteger() ? value.getIntValueAsInt() : fallback;
}

bool bool_value(QPDFObjectHandle dict, const char* key)
{
    QPDFObjectHandle value = dict.getKey(key);
    return value.isBool() && value.getBoolValue();
}

std::vector<std::string> filters_of(QPDFObjectHandle dict)
{
    std::vector<std::string> names;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isName()) {
        names.push_back(filter.getName());
    } else if (filter.isArray()) {
        for (int i = 0; i < filter.getArrayNItems(); ++i)
            if (filter.getArrayItem(i).isName())
                names.push_back(filter.getArrayItem(i).getName());
    }
    return names;
}

QPDFObjectHandle last_decode_parms(QPDFObjectHandle dict)
{
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() > 0)
        parms = parms.getArrayItem(parms.getArrayNItems() - 1);
    return parms.isDictionary() ? parms : QPDFObjectHandle::newDictionary();
}

// A /Decode array starting [1 0] turns the samples over.
bool decode_inverted(QPDFObjectHandle dict)
{
    QPDFObjectHandle decode = dict.getKey("/Decode");
    if (!decode.isArray() || decode.getArrayNItems() < 2)
        return false;
    double first = 0, second = 0;
    return decode.getArrayItem(0).getValueAsNumber(first) && decode.getArrayItem(1).getValueAsNumber(second)
        && first > second;
}

// Fills the colour part of the layout from a colour space; false when it is not one we read.
bool read_colour_space(QPDFObjectHandle space, SampleLayout& layout, int depth = 0)
{
    if (depth > 4)
        return false;
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/CalGray" || name == "/G")
            layout.components = 1;
        else if (name == "/DeviceRGB" || name == "/CalRGB" || name == "/RGB")
            layout.components = 3;
        else if (name == "/DeviceCMYK" || name == "/CMYK")
            layout.components = 4;
        else
            return false;
        return true;
    }
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        return false;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/ICCBased" && space.getArrayNItems() > 1 && space.getArrayItem(1).isStream()) {
        layout.components = int_value(space.getArrayItem(1).getDict(), "/N", 3);
        return layout.components == 1 || layout.components == 3 || layout.components == 4;
    }
    if (family == "/CalGray") {
        layout.components = 1;
        return true;
    }
    if (family == "/CalRGB" || family == "/Lab") {
        layout.components = 3;
        return true;
    }
    if ((family == "/Indexed" || family == "/I") && space.getArrayNItems() >= 4) {
        SampleLayout base;
        if (!read_colour_space(space.getArrayItem(1), base, depth + 1) || !base.palette.isEmpty())
            return false;
        QPDFObjectHandle lookup = space.getArrayItem(3);
        if (lookup.isString())
            layout.palette = QByteArray::fromStdString(lookup.getStringValue());
        else if (lookup.isStream())
            layout.palette = bytes_of(lookup.getStreamData(qpdf_dl_generalized));
        else
            return false;
        layout.palette_components = base.components;
        layout.components = 1;
        return !layout.palette.isEmpty();
    }
    // One colorant: the tint says how much ink, so full tint is dark.
    if (family == "/Separation"
        || (family == "/DeviceN" && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray()
            && space.getArrayItem(1).getArrayNItems() == 1)) {
        layout.components = 1;
        layout.invert = !layout.invert;
        return true;
    }
    return false;
}

// Collects decoded stream data up to a cap: a small compressed stream may inflate without end.
class CappedBuffer final : public Pipeline {
public:
    explicit CappedBuffer(qint64 cap) : Pipeline("capped buffer", nullptr), m_cap(cap) {}
    void write(unsigned char const* data, size_t length) override
    {
        if (static_cast<qint64>(m_data.size()) + static_cast<qint64>(length) > m_cap) {
            m_over_cap = true;
            throw ImageError("the picture data is larger than its size says");
        }
        m_data.append(reinterpret_cast<const char*>(data), static_cast<int>(length));
    }
    void finish() override {}
    bool over_cap() const { return m_over_cap; }
    const QByteArray& data() const { return m_data; }

private:
    qint64 m_cap;
    bool m_over_cap = false;
    QByteArray m_data;
};

void invert(GreyImage& image)
{
    for (char& pixel : image.pixels)
        pixel = static_cast<char>(255 - static_cast<unsigned char>(pixel));
}

// The most raw sample bytes an image may decode to (a 16,000 × 16,000 grey scan, or a 40,000 × 40,000
// one-bit one); the grey picture made from them is reduced for recognition.
constexpr qint64 MAX_SAMPLE_BYTES = qint64{256} << 20;

// The encoded bytes under the last filter: the raw stream when it is the only one, else the stream with
// the filters before it undone.
QByteArray data_under_last_filter(QPDFObjectHandle image, const std::vector<std::string>& filters)
{
    if (filters.size() <= 1)
        return bytes_of(image.getRawStreamData());
    QPDFObjectHandle leading = QPDFObjectHandle::newArray();
    QPDFObjectHandle leading_parms = QPDFObjectHandle::newArray();
    QPDFObjectHandle parms = image.getDict().getKey("/DecodeParms");
    for (size_t i = 0; i + 1 < filters.size(); ++i) {
        leading.appendItem(QPDFObjectHandle::newName(filters[i]));
        QPDFObjectHandle one = parms.isArray() && int(i) < parms.getArrayNItems() ? parms.getArrayItem(int(i))
                                                                                 : QPDFObjectHandle::newNull();
        leading_parms.appendItem(one);
    }
    const std::shared_ptr<Buffer> raw = image.getRawStreamData();
    QPDFObjectHandle copy = QPDFObjectHandle::newStream(image.getOwningQPDF(), raw);
    QPDFObjectHandle dict = copy.getDict();
    dict.replaceKey("/Filter", leading);
    dict.replaceKey("/DecodeParms", leading_parms);
    CappedBuffer out(MAX_SAMPLE_BYTES);
    bool filtered = false;
    if (!copy.pipeStreamData(&out, &filtered, 0, qpdf_dl_specialized, true) || !filtered)
        throw ImageError("the filters before " + filters.back() + " cannot be undone");
    return out.data();
}

// When the samples do not fill the picture the dictionary describes, the layout they do fill exactly:
// another sample size (one-bit data declared as 8 bits), else another number of colours (grey declared as
// RGB), scanners write such dictionaries; else the rows that are there. False when not even one row is.
bool fit_layout(SampleLayout& layout, qint64 available)
{
    if (layout.row_bytes() * layout.height <= available)
        return true;
    const auto fills = [&](SampleLayout candidate) {
        if (candidate.row_bytes() * candidate.height != available)
            return false;
        layout = candidate;
        return true;
    };
    for (int bits : {1, 2, 4, 8, 16}) {
        SampleLayout candidate = layout;
        candidate.bits = bits;
        if (bits != layout.bits && (layout.palette.isEmpty() || bits <= 8) && fills(candidate))
            return true;
    }
    if (layout.palette.isEmpty()) {
        for (int components : {1, 3, 4}) {
            SampleLayout candidate = layout;
            candidate.components = components;
            if (components != layout.components && fills(candidate))
                return true;
        }
    }
    const qint64 rows = available / layout.row_bytes();
    if (rows < 1)
        return false;
    layout.height = static_cast<int>(rows);
    return true;
}

// A picture inside a picture format of its own (JPEG, JPEG 2000): read by what that data holds, whatever
// the dictionary says of colours, sample size or size.
GreyImage decode_embedded(QPDFObjectHandle image, const std::vector<std::string>& filters, const QString& description)
{
    const QByteArray data = data_under_last_filter(image, filters);
    GreyImage grey = decode_image_bytes(data, description);
    if (grey.is_empty())
        throw ImageError("the " + filters.back().substr(1) + " data cannot be decoded");
    // CMYK JPEG data is turned into colours by the decoder, inverted Adobe data included; the /Decode
    // array such files carry says the same again and is not applied twice.
    l_int32 ycck = 0, cmyk = 0;
    if (readHeaderMemJpeg(reinterpret_cast<const l_uint8*>(data.constData()), static_cast<size_t>(data.size()), nullptr,
                          nullptr, nullptr, &ycck, &cmyk) == 0 && (ycck || cmyk))
        return grey;
    // Colours the dictionary turns over: a /Decode of [1 0], or one ink whose full tint is dark.
    QPDFObjectHandle dict = image.getDict();
    SampleLayout layout;
    layout.invert = decode_inverted(dict);
    const bool inverted = read_colour_space(dict.getKey("/ColorSpace"), layout) && layout.palette.isEmpty()
                              ? layout.invert
                              : decode_inverted(dict);
    if (inverted)
        invert(grey);
    return grey;
}

GreyImage decode_pdf_image(QPDFObjectHandle image, const QString& description)
{
    QPDFObjectHandle dict = image.getDict();
    const int width = int_value(dict, "/Width", 0);
    const int height = int_value(dict, "/Height", 0);
    const std::vector<std::string> filters = filters_of(dict);
    const std::string last = filters.empty() ? std::string() : filters.back();

    if (last == "/DCTDecode" || last == "/DCT" || last == "/JPXDecode")
        return decode_embedded(image, filters, description);
    if (width <= 0 || height <= 0)
        throw ImageError("no width or height");
    if (last == "/JBIG2Decode")
        throw ImageError("JBIG2 pictures are not read");
    if (last == "/CCITTFaxDecode" || last == "/CCF") {
        QPDFObjectHandle parms = last_decode_parms(dict);
        const int k = int_value(parms, "/K", 0);
        const int columns = int_value(parms, "/Columns", 1728);
        const int rows = int_value(parms, "/Rows", height);
        const QByteArray data = data_under_last_filter(image, filters);
        GreyImage grey =
            decode_image_bytes(tiff_from_ccitt(data, columns, rows, k, bool_value(parms, "/EncodedByteAlign")), description);
        // Writers get K wrong now and then: the other fax coding is tried before giving up.
        if (grey.is_empty())
            grey = decode_image_bytes(tiff_from_ccitt(data, columns, rows, k < 0 ? 0 : -1, bool_value(parms, "/EncodedByteAlign")),
                                      description);
        if (grey.is_empty())
            throw ImageError("the CCITT fax data cannot be decoded");
        if (bool_value(parms, "/BlackIs1") != decode_inverted(dict))
            invert(grey);
        return grey;
    }

    SampleLayout layout;
    layout.width = width;
    layout.height = height;
    if (bool_value(dict, "/ImageMask")) {
        // Stencil masks paint where the sample is 0 (in the usual black).
        layout.components = 1;
        layout.bits = 1;
        layout.invert = decode_inverted(dict);
    } else {
        layout.bits = int_value(dict, "/BitsPerComponent", 8);
        if (layout.bits != 1 && layout.bits != 2 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16)
            throw ImageError("the sample size is not read");
        layout.invert = decode_inverted(dict);
        if (!read_colour_space(dict.getKey("/ColorSpace"), layout))
            throw ImageError("the colour space is not read");
    }
    // qpdf decodes the general filters here. Data beyond what the largest layout of this size could need is
    // never read, so it need not be decoded either: a small stream may inflate without end.
    const qint64 needed = layout.row_bytes() * height;
    if (needed > MAX_SAMPLE_BYTES)
        throw ImageError("the picture is too large");
    const qint64 largest = qint64(width) * height * 8 + 4096;  // four 16-bit samples a pixel
    CappedBuffer samples(std::max(needed + 4096, std::min(largest, MAX_SAMPLE_BYTES)));
    bool filtered = false;
    const bool complete = image.pipeStreamData(&samples, &filtered, 0, qpdf_dl_specialized, true);
    if (samples.over_cap())
        throw ImageError("the picture data is larger than its size says");
    if (!complete || (!filtered && !filters.empty()))
        throw ImageError("the picture data cannot be decoded");
    if (!fit_layout(layout, samples.data().size()))
        throw ImageError("the samples do not match the picture size");
    GreyImage grey = grey_from_samples(samples.data(), layout, description);
    if (grey.is_empty())
        throw ImageError("the samples do not match the picture size");
    return grey;
}

void put_u16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put_u32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The image's filters as the log names them ("/FlateDecode", "/FlateDecode /DCTDecode", "none").
QString filter_names(QPDFObjectHandle dict)
{
    QStringList names;
    for (const std::string& filter : filters_of(dict))
        names << QString::fromStdString(filter);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(' '));
}

}  // namespace

QByteArray tiff_from_ccitt(const QByteArray& data, int width, int height, int k, bool byte_align)
{
    enum { SHORT = 3, LONG = 4 };
    struct Entry {
        int tag;
        int type;
        quint32 value;
    };
    const bool group4 = k < 0;
    std::vector<Entry> entries = {
        {256, LONG, quint32(width)},
        {257, LONG, quint32(height)},
        {258, SHORT, 1},                  // bits a sample
        {259, SHORT, group4 ? 4u : 3u},   // compression: CCITT group 4 or group 3
        {262, SHORT, 0},                  // white is zero
        {273, LONG, 0},                   // strip offset, filled in below
        {277, SHORT, 1},                  // samples a pixel
        {278, LONG, quint32(height)},     // rows a strip
        {279, LONG, quint32(data.size())},
    };
    if (group4)
        entries.push_back({293, LONG, 0});
    else
        entries.push_back({292, LONG, (k > 0 ? 1u : 0u) | (byte_align ? 4u : 0u)});
    const quint32 data_offset = 8 + 2 + 12 * quint32(entries.size()) + 4;
    entries[5].value = data_offset;

    QByteArray out("II*\0", 4);
    put_u32(out, 8);
    put_u16(out, static_cast<int>(entries.size()));
    for (const Entry& entry : entries) {
        put_u16(out, entry.tag);
        put_u16(out, entry.type);
        put_u32(out, 1);
        if (entry.type == SHORT) {
            put_u16(out, static_cast<int>(entry.value));
            put_u16(out, 0);
        } else {
            put_u32(out, entry.value);
        }
    }
    put_u32(out, 0);
    out.append(data);
    return out;
}

void for_each_pdf_image(const QByteArray& pdf_data, const QString& description,
                        const std::function<void(const PdfImage&)>& on_image)
{
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    const std::string name = description.toStdString();
    try {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(name.c_str(), pdf_data.constData(), static_cast<size_t>(pdf_data.size()));
    } catch (const std::exception& error) {
        throw DocumentError(std::string("cannot read the PDF objects: ") + error.what());
    }
    try {
        check_page_tree(pdf);  // before qpdf's own page walk, which recurses
        pages = QPDFPageDocumentHelper(pdf).getAllPages();
    } catch (const DocumentError&) {
        throw;
    } catch (const std::exception& error) {
        throw DocumentError(std::string("cannot read the PDF objects: ") + error.what());
    }
    int page_number = 0;
    for (QPDFPageObjectHelper& page : pages) {
        ++page_number;
        // The page's image objects are listed first and decoded one at a time afterwards, so that only one
        // decoded picture is held at once and a failing engine cannot leave qpdf's traversal half done.
        std::vector<std::pair<std::string, QPDFObjectHandle>> objects;
        std::optional<QString> listing_error;
        try {
            // Stencil masks too: some scanners write their one-bit pages as masks painted black.
            page.forEachXObject(
                true,
                [&](QPDFObjectHandle& object, QPDFObjectHandle&, const std::string& key) { objects.emplace_back(key, object); },
                [](QPDFObjectHandle object) { return object.isImage(false); });
        } catch (const std::exception& error) {
            listing_error = QString::fromUtf8(error.what());
        }
        for (auto& [key, object] : objects) {
            PdfImage image;
            image.page = page_number;
            image.name = QString::fromStdString(key);
            try {
                image.filter = filter_names(object.getDict());
                image.image = decode_pdf_image(
                    object, QStringLiteral("%1 on page %2 of %3").arg(image.name).arg(page_number).arg(description));
            } catch (const std::exception& error) {
                image.error = QString::fromUtf8(error.what());
            }
            on_image(image);
        }
        if (listing_error) {
            PdfImage broken;
            broken.page = page_number;
            broken.error = *listing_error;
            on_image(broken);
        }
    }
}

}  // namespace korval
