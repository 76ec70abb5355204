// qpdf 11: the smart pointers of its interface are the standard ones.
#define POINTERHOLDER_TRANSITION 4

#include "documents/pdf_images.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "documents/document_error.h"
#include "documents/image_decoding.h"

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

GreyImage decode_pdf_image(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    const int width = int_value(dict, "/Width", 0);
    const int height = int_value(dict, "/Height", 0);
    if (width <= 0 || height <= 0)
        throw ImageError("no width or height");
    if (static_cast<qint64>(width) * height > MAX_IMAGE_PIXELS)
        throw ImageError("the picture is too large");
    const std::vector<std::string> filters = filters_of(dict);
    const std::string last = filters.empty() ? std::string() : filters.back();

    if (last == "/JPXDecode" || last == "/CCITTFaxDecode" || last == "/CCF" || last == "/JBIG2Decode") {
        if (filters.size() > 1)
            throw ImageError("filter chains ending in " + last + " are not read");
        const QByteArray raw = bytes_of(image.getRawStreamData());
        if (last == "/JBIG2Decode")
            throw ImageError("JBIG2 pictures are not read");
        if (last == "/JPXDecode") {
            GreyImage grey = decode_image_bytes(raw);
            if (grey.is_empty())
                throw ImageError("the JPEG 2000 data cannot be decoded");
            return grey;
        }
        QPDFObjectHandle parms = last_decode_parms(dict);
        const int k = int_value(parms, "/K", 0);
        const int columns = int_value(parms, "/Columns", 1728);
        const int rows = int_value(parms, "/Rows", height);
        GreyImage grey = decode_image_bytes(tiff_from_ccitt(raw, columns, rows, k, bool_value(parms, "/EncodedByteAlign")));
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
    // qpdf decodes every filter here, JPEG (DCT) included. Data beyond what the layout needs is never
    // read, so it need not be decoded either (a few bytes of slack for writers that pad rows).
    const int components = layout.components;
    const qint64 needed = (static_cast<qint64>(width) * components * layout.bits + 7) / 8 * height;
    CappedBuffer samples(needed + 4096);
    bool filtered = false;
    const bool complete = image.pipeStreamData(&samples, &filtered, 0, qpdf_dl_all, true);
    if (samples.over_cap())
        throw ImageError("the picture data is larger than its size says");
    if (!complete)
        throw ImageError("the picture data cannot be decoded");
    GreyImage grey = grey_from_samples(samples.data(), layout);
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
        pages = QPDFPageDocumentHelper(pdf).getAllPages();
    } catch (const std::exception& error) {
        throw DocumentError(std::string("cannot read the PDF objects: ") + error.what());
    }
    int page_number = 0;
    for (QPDFPageObjectHelper& page : pages) {
        ++page_number;
        std::vector<PdfImage> images;
        try {
            page.forEachImage(true, [&](QPDFObjectHandle& object, QPDFObjectHandle&, const std::string& key) {
                PdfImage image;
                image.page = page_number;
                image.name = QString::fromStdString(key);
                try {
                    image.image = decode_pdf_image(object);
                } catch (const std::exception& error) {
                    image.error = QString::fromUtf8(error.what());
                }
                images.push_back(std::move(image));
            });
        } catch (const std::exception& error) {
            PdfImage broken;
            broken.page = page_number;
            broken.error = QString::fromUtf8(error.what());
            images.push_back(std::move(broken));
        }
        // Recognition happens outside qpdf's traversal so that a failing engine cannot leave it half done.
        for (const PdfImage& image : images)
            on_image(image);
    }
}

}  // namespace korval
