// PDF through librsvg and cairo, both opened with dlopen on first use. The prototypes come from the
// libraries' own headers, so every pointer has the declared type.
#include "export/PdfExport.h"

#include "export/SvgExport.h"
#include "platform/AtomicFile.h"
#include "platform/Types.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <memory>
#include <mutex>

namespace {

struct TRsvgApi {
    decltype(&rsvg_handle_new_from_data) NewFromData = nullptr;
    decltype(&rsvg_handle_render_document) RenderDocument = nullptr;
    decltype(&rsvg_handle_set_dpi) SetDpi = nullptr;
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

template <typename T> bool Bind(void* Lib, const char* Name, T& Fn) {
    Fn = reinterpret_cast<T>(::dlsym(Lib, Name));
    return Fn != nullptr;
}

const TRsvgApi& Rsvg() {
    static TRsvgApi Api;
    static std::once_flag Once;
    std::call_once(Once, [] {
        // librsvg brings cairo, GObject and GLib in as its own dependencies; the handle finds their
        // symbols too. The libraries stay loaded for the rest of the process.
        void* Lib = ::dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!Lib) {
            const char* Why = ::dlerror();
            Api.Error =
                std::string("PDF export needs librsvg (librsvg-2.so.2): ") + (Why ? Why : "not found");
            return;
        }
        const bool Ok = Bind(Lib, "rsvg_handle_new_from_data", Api.NewFromData) &&
                        Bind(Lib, "rsvg_handle_render_document", Api.RenderDocument) &&
                        Bind(Lib, "rsvg_handle_set_dpi", Api.SetDpi) &&
                        Bind(Lib, "g_object_unref", Api.Unref) && Bind(Lib, "g_error_free", Api.ErrorFree) &&
                        Bind(Lib, "cairo_pdf_surface_create_for_stream", Api.PdfSurface) &&
                        Bind(Lib, "cairo_surface_set_fallback_resolution", Api.FallbackResolution) &&
                        Bind(Lib, "cairo_surface_finish", Api.Finish) &&
                        Bind(Lib, "cairo_surface_status", Api.SurfaceStatus) &&
                        Bind(Lib, "cairo_surface_destroy", Api.SurfaceDestroy) &&
                        Bind(Lib, "cairo_create", Api.Create) && Bind(Lib, "cairo_scale", Api.CairoScale) &&
                        Bind(Lib, "cairo_status", Api.Status) && Bind(Lib, "cairo_destroy", Api.Destroy) &&
                        Bind(Lib, "cairo_status_to_string", Api.StatusText);
        if (!Ok) Api.Error = "PDF export: the installed librsvg lacks a function it needs";
    });
    return Api;
}

cairo_status_t Collect(void* Closure, const unsigned char* Data, unsigned int Length) {
    static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void SvgToPdf(std::string_view Svg, int Width, int Height, const std::string& FileName) {
    const TRsvgApi& Api = Rsvg();
    if (!Api.Error.empty()) throw EGlyphora(Api.Error);
    const auto Fail = [&](const std::string& Why) {
        return EFileError("Cannot write \"" + FileName + "\": " + Why);
    };

    GError* Error = nullptr;
    RsvgHandle* Handle =
        Api.NewFromData(reinterpret_cast<const guint8*>(Svg.data()), gsize(Svg.size()), &Error);
    if (!Handle) {
        const std::string Why = Error && Error->message ? Error->message : "librsvg cannot read the document";
        if (Error) Api.ErrorFree(Error);
        throw Fail(Why);
    }
    const std::unique_ptr<RsvgHandle, void (*)(RsvgHandle*)> HandleOwner(
        Handle, [](RsvgHandle* H) { Rsvg().Unref(H); });
    Api.SetDpi(Handle, PdfPixelsPerInch);

    // The page in points; the picture's pixels are PdfPixelsPerInch to the inch.
    const double PointsPerPixel = 72.0 / PdfPixelsPerInch;
    std::string Pdf;
    cairo_surface_t* Surface = Api.PdfSurface(Collect, &Pdf, Width * PointsPerPixel, Height * PointsPerPixel);
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> SurfaceOwner(
        Surface, [](cairo_surface_t* S) { Rsvg().SurfaceDestroy(S); });
    if (Api.SurfaceStatus(Surface) != CAIRO_STATUS_SUCCESS)
        throw Fail(Api.StatusText(Api.SurfaceStatus(Surface)));
    Api.FallbackResolution(Surface, PdfRasterDpi, PdfRasterDpi);
    cairo_t* Cr = Api.Create(Surface);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> CrOwner(Cr, [](cairo_t* C) { Rsvg().Destroy(C); });
    const RsvgRectangle Viewport{0, 0, Width * PointsPerPixel, Height * PointsPerPixel};
    if (!Api.RenderDocument(Handle, Cr, &Viewport, &Error)) {
        const std::string Why = Error && Error->message ? Error->message : "librsvg cannot draw the document";
        if (Error) Api.ErrorFree(Error);
        throw Fail(Why);
    }
    if (Api.Status(Cr) != CAIRO_STATUS_SUCCESS) throw Fail(Api.StatusText(Api.Status(Cr)));
    Api.Finish(Surface);
    if (Api.SurfaceStatus(Surface) != CAIRO_STATUS_SUCCESS)
        throw Fail(Api.StatusText(Api.SurfaceStatus(Surface)));
    WriteFileAtomically(FileName, Pdf);
}

void SaveAsPdf(TAALabel& Label, const std::string& FileName) {
    const TSvgDocument Doc = LabelToSvg(Label);
    SvgToPdf(Doc.Text, Doc.Width, Doc.Height, FileName);
}
