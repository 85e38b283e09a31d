// PDF through librsvg and cairo, both opened with dlopen on first use. The prototypes come from the
// libraries' own headers, so every pointer has the declared type.
#include "export/PdfExport.h"

#include "export/SvgExport.h"
#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"
#include "platform/Types.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The functions found at run time, plus the reason when that failed. An empty Error means that
// each pointer is set; with any text in it some may be null, so Error has to be checked before the
// first call.
struct TRsvgApi {
    decltype(&rsvg_handle_new_from_data) NewFromData = nullptr;
    decltype(&rsvg_handle_render_document) RenderDocument = nullptr;
    decltype(&rsvg_handle_render_layer) RenderLayer = nullptr;
    decltype(&rsvg_handle_set_dpi) SetDpi = nullptr;
    decltype(&cairo_image_surface_create) ImageSurface = nullptr;
    decltype(&cairo_set_source_surface) SetSource = nullptr;
    decltype(&cairo_paint) Paint = nullptr;
    decltype(&cairo_mask) Mask = nullptr;
    decltype(&cairo_set_source_rgb) SetRgb = nullptr;
    decltype(&cairo_translate) Translate = nullptr;
    decltype(&cairo_image_surface_create_for_data) ImageForData = nullptr;
    decltype(&cairo_format_stride_for_width) StrideFor = nullptr;
    decltype(&cairo_pattern_create_for_surface) PatternFor = nullptr;
    decltype(&cairo_pattern_destroy) PatternDestroy = nullptr;
    decltype(&cairo_get_source) GetSource = nullptr;
    decltype(&cairo_pattern_set_filter) SetFilter = nullptr;
    decltype(&cairo_save) Save = nullptr;
    decltype(&cairo_restore) Restore = nullptr;
    decltype(&g_object_unref) Unref = nullptr;
    decltype(&g_error_free) ErrorFree = nullptr;
    decltype(&cairo_pdf_surface_create_for_stream) PdfSurface = nullptr;
    decltype(&cairo_surface_set_fallback_resolution) FallbackResolution = nullptr;
    decltype(&cairo_surface_finish) Finish = nullptr;
    decltype(&cairo_surface_status) SurfaceStatus = nullptr;
    decltype(&cairo_surface_destroy) SurfaceDestroy = nullptr;
    decltype(&cairo_create) Create = nullptr;
    decltype(&cairo_scale) CairoScale = nullptr;
    decltype(&cairo_status) Status = nullptr;
    decltype(&cairo_destroy) Destroy = nullptr;
    decltype(&cairo_status_to_string) StatusText = nullptr;
    std::string Error;
};

// T comes from the field passed in, so the cast follows the prototype in the library's header. The
// name is a plain string the compiler cannot check against it: a mismatched pair would compile and
// call the wrong function.
template <typename T> bool Bind(void* Lib, const char* Name, T& Fn) {
    Fn = reinterpret_cast<T>(::dlsym(Lib, Name));
    return Fn != nullptr;
}

// Loads once per process, even when several threads ask together, and is read-only afterwards. A
// failure is kept as well: later calls report the same Error without trying again.
const TRsvgApi& Rsvg() {
    static TRsvgApi Api;
    static std::once_flag Once;
    std::call_once(Once, [] {
        // librsvg brings cairo, GObject and GLib in as its own dependencies; the handle finds their
        // symbols too. The libraries stay loaded for the rest of the process.
        void* Lib = ::dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!Lib) {
            // dlerror returns the text once and may reuse its buffer, so it is read straight away
            // and copied into Error.
            const char* Why = ::dlerror();
            Api.Error =
                std::string("PDF export needs librsvg (librsvg-2.so.2): ") + (Why ? Why : "not found");
            return;
        }
        // The chain stops at the first missing name and leaves the later pointers null, which is
        // why Error is then set for the whole table.
        const bool Ok =
            Bind(Lib, "rsvg_handle_new_from_data", Api.NewFromData) &&
            Bind(Lib, "rsvg_handle_render_document", Api.RenderDocument) &&
            Bind(Lib, "rsvg_handle_render_layer", Api.RenderLayer) &&
            Bind(Lib, "cairo_image_surface_create", Api.ImageSurface) &&
            Bind(Lib, "cairo_set_source_surface", Api.SetSource) && Bind(Lib, "cairo_paint", Api.Paint) &&
            Bind(Lib, "cairo_mask", Api.Mask) && Bind(Lib, "cairo_set_source_rgb", Api.SetRgb) &&
            Bind(Lib, "cairo_translate", Api.Translate) &&
            Bind(Lib, "cairo_image_surface_create_for_data", Api.ImageForData) &&
            Bind(Lib, "cairo_format_stride_for_width", Api.StrideFor) &&
            Bind(Lib, "cairo_pattern_create_for_surface", Api.PatternFor) &&
            Bind(Lib, "cairo_pattern_destroy", Api.PatternDestroy) &&
            Bind(Lib, "cairo_get_source", Api.GetSource) &&
            Bind(Lib, "cairo_pattern_set_filter", Api.SetFilter) && Bind(Lib, "cairo_save", Api.Save) &&
            Bind(Lib, "cairo_restore", Api.Restore) && Bind(Lib, "rsvg_handle_set_dpi", Api.SetDpi) &&
            Bind(Lib, "g_object_unref", Api.Unref) && Bind(Lib, "g_error_free", Api.ErrorFree) &&
            Bind(Lib, "cairo_pdf_surface_create_for_stream", Api.PdfSurface) &&
            Bind(Lib, "cairo_surface_set_fallback_resolution", Api.FallbackResolution) &&
            Bind(Lib, "cairo_surface_finish", Api.Finish) &&
            Bind(Lib, "cairo_surface_status", Api.SurfaceStatus) &&
            Bind(Lib, "cairo_surface_destroy", Api.SurfaceDestroy) && Bind(Lib, "cairo_create", Api.Create) &&
            Bind(Lib, "cairo_scale", Api.CairoScale) && Bind(Lib, "cairo_status", Api.Status) &&
            Bind(Lib, "cairo_destroy", Api.Destroy) && Bind(Lib, "cairo_status_to_string", Api.StatusText);
        if (!Ok) Api.Error = "PDF export: the installed librsvg lacks a function it needs";
    });
    return Api;
}

// Cairo calls this repeatedly with pieces of the PDF; Closure is the string that gathers them.
cairo_status_t Collect(void* Closure, const unsigned char* Data, unsigned int Length) {
    static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Parses the SVG, draws its layers in document order onto a PDF surface held in memory, and writes
// the file last, so a failure before that leaves an existing file as it was. With Shadow given,
// the layer named "shadow" is painted from that coverage and not by librsvg.
void SvgToPdf(const TSvgDocument& Doc, const std::string& FileName, const TCoverageLayer* Shadow) {
    const TRsvgApi& Api = Rsvg();
    if (!Api.Error.empty()) throw EGlyphora(Api.Error);
    const auto Fail = [&](const std::string& Why) {
        return EFileError("Cannot write \"" + FileName + "\": " + Why);
    };
    const auto Take = [&](GError* Error, const char* Otherwise) {
        // The message is copied before the GError is freed. The exception is returned, not thrown,
        // so the throw stays visible where the call failed.
        const std::string Why = Error && Error->message ? Error->message : Otherwise;
        if (Error) Api.ErrorFree(Error);
        return Fail(Why);
    };

    // A raster layer is drawn at PdfRasterDpi: refuse it up front when it would pass the budget.
    const double RasterScale = PdfRasterDpi / PdfPixelsPerInch;
    // Rounded up so that a partial pixel at the right or bottom edge is not cut off: at a scale of
    // 2.5, 101 pixels need 253.
    const int RW = int(std::ceil(Doc.Width * RasterScale)), RH = int(std::ceil(Doc.Height * RasterScale));
    const bool AnyRaster = std::any_of(Doc.Layers.begin(), Doc.Layers.end(), [&](const TSvgLayer& L) {
        // A shadow painted from its coverage needs no surface of this size, so it does not count
        // towards the budget.
        return L.Raster && !(Shadow && L.Id == "shadow");
    });
    if (AnyRaster) {
        CheckImageSize(RW, RH, 4);
        // The layer, and librsvg's own surfaces for its filter and mask (a few of the same size).
        CheckJobMemory(ImageBytes(RW, RH, 4) * 4, "The PDF's raster layer of " + std::to_string(RW) + " x " +
                                                      std::to_string(RH) + " pixels");
    }

    // GLib expects a null error on entry. Each failure below throws, so the same variable is still
    // null for the next call.
    GError* Error = nullptr;
    RsvgHandle* Handle =
        Api.NewFromData(reinterpret_cast<const guint8*>(Doc.Text.data()), gsize(Doc.Text.size()), &Error);
    if (!Handle) throw Take(Error, "librsvg cannot read the document");
    // The owners release their objects on every way out, exceptions included, in reverse order:
    // drawing context, surface, then the parsed document. Their lambdas capture nothing, as a
    // plain function pointer requires, and so reach the table through Rsvg().
    const std::unique_ptr<RsvgHandle, void (*)(RsvgHandle*)> HandleOwner(
        Handle, [](RsvgHandle* H) { Rsvg().Unref(H); });
    // Has to come before drawing: it fixes how librsvg turns physical units into pixels, to match
    // the scale used for the page.
    Api.SetDpi(Handle, PdfPixelsPerInch);

    // The page in points; the picture's pixels are PdfPixelsPerInch to the inch.
    const double PointsPerPixel = 72.0 / PdfPixelsPerInch;
    const double PageW = Doc.Width * PointsPerPixel, PageH = Doc.Height * PointsPerPixel;
    // Must outlive the surface, hence its place before it: when an exception cuts the work short,
    // destroying the surface can still send data to Collect.
    std::string Pdf;
    cairo_surface_t* Surface = Api.PdfSurface(Collect, &Pdf, PageW, PageH);
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> SurfaceOwner(
        Surface, [](cairo_surface_t* S) { Rsvg().SurfaceDestroy(S); });
    // Cairo reports a failed creation through the status of the surface it returns, not through a
    // null pointer.
    if (Api.SurfaceStatus(Surface) != CAIRO_STATUS_SUCCESS)
        throw Fail(Api.StatusText(Api.SurfaceStatus(Surface)));
    // Applies to content cairo cannot express in PDF and has to turn into pixels itself.
    Api.FallbackResolution(Surface, PdfRasterDpi, PdfRasterDpi);
    cairo_t* Cr = Api.Create(Surface);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> CrOwner(Cr, [](cairo_t* C) { Rsvg().Destroy(C); });
    // Each vector layer gets this same rectangle, so the layers line up as in the whole picture.
    const RsvgRectangle Page{0, 0, PageW, PageH};

    // Layer by layer: curves, gradients, clips and patterns go to the page as they are; a layer
    // with a filter or a soft mask is drawn by librsvg at PdfRasterDpi and placed as one picture
    // (librsvg would otherwise draw it at the page's own 72 units to the inch).
    for (const TSvgLayer& Layer : Doc.Layers) {
        // librsvg wants the element's id with a leading #.
        const std::string Id = "#" + Layer.Id;
        if (Shadow && Layer.Id == "shadow") {
            const TBitmap8& C = Shadow->Coverage;
            // An empty coverage has nothing to paint and would leave Alpha without data.
            if (C.Width() == 0 || C.Height() == 0) continue;
            // Cairo wants its own row stride for an alpha picture.
            const int Stride = Api.StrideFor(CAIRO_FORMAT_A8, C.Width());
            std::vector<unsigned char> Alpha(std::size_t(Stride) * std::size_t(C.Height()));
            for (int y = 0; y < C.Height(); ++y)
                std::memcpy(Alpha.data() + std::size_t(y) * Stride, C.ScanLine(y), std::size_t(C.Width()));
            // Cairo uses Alpha in place and does not copy it here, so the buffer is declared
            // before the image and is released after it.
            cairo_surface_t* Image =
                Api.ImageForData(Alpha.data(), CAIRO_FORMAT_A8, C.Width(), C.Height(), Stride);
            const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> ImageOwner(
                Image, [](cairo_surface_t* S) { Rsvg().SurfaceDestroy(S); });
            cairo_pattern_t* Pattern = Api.PatternFor(Image);
            const std::unique_ptr<cairo_pattern_t, void (*)(cairo_pattern_t*)> PatternOwner(
                Pattern, [](cairo_pattern_t* P) { Rsvg().PatternDestroy(P); });
            const std::uint32_t Rgb = ColorToRGB(Shadow->Color);
            Api.Save(Cr);
            // The order matters: scaling first means that the shift below counts in picture
            // pixels. At a factor of 0.75, an offset of 8 pixels moves the shadow 6 points. Save
            // and Restore keep both from the layers that follow.
            Api.CairoScale(Cr, PointsPerPixel, PointsPerPixel);
            Api.Translate(Cr, Shadow->At.x, Shadow->At.y);
            // Cairo takes colour parts from 0 to 1, so 255 becomes 1.0. Mask then lays this colour
            // down as strongly as the coverage says at each pixel.
            Api.SetRgb(Cr, GetRValue(Rgb) / 255.0, GetGValue(Rgb) / 255.0, GetBValue(Rgb) / 255.0);
            Api.Mask(Cr, Pattern);
            Api.Restore(Cr);
            continue;
        }
        // Drawn directly on the page, so it stays sharp at any magnification.
        if (!Layer.Raster) {
            if (!Api.RenderLayer(Handle, Cr, Id.c_str(), &Page, &Error))
                throw Take(Error, "librsvg cannot draw it");
            continue;
        }
        // A new ARGB32 surface starts fully transparent, so the layers already on the page show
        // through wherever this one draws nothing.
        cairo_surface_t* Image = Api.ImageSurface(CAIRO_FORMAT_ARGB32, RW, RH);
        const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> ImageOwner(
            Image, [](cairo_surface_t* S) { Rsvg().SurfaceDestroy(S); });
        if (Api.SurfaceStatus(Image) != CAIRO_STATUS_SUCCESS)
            throw Fail(Api.StatusText(Api.SurfaceStatus(Image)));
        {
            // The context lives in a block of its own and is gone before the finished image is
            // used as a source.
            cairo_t* LayerCr = Api.Create(Image);
            const std::unique_ptr<cairo_t, void (*)(cairo_t*)> LayerOwner(
                LayerCr, [](cairo_t* C) { Rsvg().Destroy(C); });
            // A viewport of the raster's own size makes librsvg scale the layer up to its full
            // pixel count.
            const RsvgRectangle Whole{0, 0, double(RW), double(RH)};
            if (!Api.RenderLayer(Handle, LayerCr, Id.c_str(), &Whole, &Error))
                throw Take(Error, "librsvg cannot draw it");
        }
        Api.Save(Cr);
        // Divides by the rounded sizes so that the picture fills the page exactly. With 253 pixels
        // for a page 75.75 points wide, each pixel takes about 0.299 points.
        Api.CairoScale(Cr, PageW / RW, PageH / RH);
        Api.SetSource(Cr, Image, 0, 0);
        // Viewers smooth an interpolated picture when they scale it, which would soften the layer's
        // edges beyond the picture's own anti-aliasing.
        Api.SetFilter(Api.GetSource(Cr), CAIRO_FILTER_NEAREST);
        Api.Paint(Cr);
        Api.Restore(Cr);
    }
    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // the calls made on it in the loop.
    if (Api.Status(Cr) != CAIRO_STATUS_SUCCESS) throw Fail(Api.StatusText(Api.Status(Cr)));
    // Writes the rest of the PDF through Collect. Until then the string is incomplete, and an
    // error may still appear, so the status is checked again before the file is written.
    Api.Finish(Surface);
    if (Api.SurfaceStatus(Surface) != CAIRO_STATUS_SUCCESS)
        throw Fail(Api.StatusText(Api.SurfaceStatus(Surface)));
    WriteFileAtomically(FileName, Pdf);
}

// Chooses how the shadow is drawn. A shadow layer marked as raster is painted from its coverage
// mask, which avoids librsvg's rendering of it at full page size; a shadow made of plain shapes,
// or none, goes through librsvg with the other layers.
void SaveAsPdf(TAALabelEngine& Label, const std::string& FileName) {
    const TSvgDocument Doc = LabelToSvg(Label);
    const bool Blurred = std::any_of(Doc.Layers.begin(), Doc.Layers.end(),
                                     [](const TSvgLayer& L) { return L.Id == "shadow" && L.Raster; });
    if (!Blurred) {
        SvgToPdf(Doc, FileName);
        return;
    }
    // Passed by pointer, so it has to live until SvgToPdf returns.
    const TCoverageLayer Shadow = ShadowCoverage(Label);
    SvgToPdf(Doc, FileName, &Shadow);
}
