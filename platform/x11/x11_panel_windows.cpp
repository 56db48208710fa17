#include "platform/x11/x11_panel_windows.h"

#include "platform/x11/property_read.h"
#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_window_hints.h"
#include "platform/x11/xcb_reply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Works on the toolkit's own connection, so requests and the toolkit's own stay in order.
class X11PanelWindows final : public PanelWindows {
public:
    X11PanelWindows(xcb_connection_t *c) : c_(c) { screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data; }

    std::optional<ForeignWindow> activeForeignWindow() const override
    {
        const xcb_window_t w = windowProperty(screen_->root, atom("_NET_ACTIVE_WINDOW"));
        if (!w)
            return std::nullopt;
        const std::optional<quint32> pid = cardinal(w, atom("_NET_WM_PID"));
        if (!pid || qint64(*pid) == QCoreApplication::applicationPid())
            return std::nullopt;
        return ForeignWindow{w, qint32(*pid)};
    }

    bool giveBack(const ForeignWindow &window) override
    {
        // A window that is gone has no properties to read; one that was reused names
        // another process.
        const std::optional<quint32> pid = cardinal(window.window, atom("_NET_WM_PID"));
        if (!pid || qint32(*pid) != window.pid)
            return false;
        requestActive(window.window, 0, 1);
        return true;
    }

    void activate(QWidget *window, quint32 userTime) override
    {
        if (!window)
            return;
        window->activateWindow();
        if (userTime && window->windowHandle())
            requestActive(xcb_window_t(window->winId()), userTime, 1);
    }

    void markFloating(QWidget *window) override
    {
        const xcb_window_t w = xcb_window_t(window->winId());
        addStates(w, {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
                      atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_ABOVE")});
        onEveryDesktop(w);
    }

    void markBackdrop(QWidget *window) override
    {
        const xcb_window_t w = xcb_window_t(window->winId());
        const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        addStates(w, {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
                      atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_BELOW")});
        onEveryDesktop(w);
    }

    bool keepBackground(QWidget *window, const std::function<void(QPainter &)> &paint) override
    {
        if (!window || window->width() <= 0 || window->height() <= 0)
            return false;
        const xcb_window_t w = xcb_window_t(window->winId());
        const XcbReply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr)};
        // Pixels as the toolkit's 32-bit opaque images hold them; any other layout would need
        // a conversion, and the window paints itself instead.
        const XcbReply<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr)};
        if (!geometry || !attributes || geometry->depth != 24 || !holdsImagesAsIs(24)
            || !isPlainTrueColour(attributes->visual))
            return false;
        // The window's own pixels, which a scaled desktop makes more than its size in points.
        const int width = geometry->width;
        const int height = geometry->height;
        const qreal scale = window->devicePixelRatioF();
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        if (XcbReply<xcb_generic_error_t>{
                xcb_request_check(c_, xcb_create_pixmap_checked(c_, 24, pixmap, w, uint16_t(width), uint16_t(height)))})
            return false;
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, pixmap, 0, nullptr);
        // Painted and sent a band at a time: the program never holds the whole picture.
        const qsizetype room = qsizetype(xcb_get_maximum_request_length(c_)) * 4 - 64;
        const int bandRows = int(std::clamp<qsizetype>(room / (qsizetype(width) * 4), 1, 64));
        QImage band(width, bandRows, QImage::Format_RGB32);
        for (int top = 0; top < height; top += bandRows) {
            const int rows = std::min(bandRows, height - top);
            band.fill(window->palette().color(QPalette::Window));
            {
                QPainter p(&band);
                p.translate(0, -top);
                p.scale(scale, scale);
                paint(p);
            }
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0, int16_t(top),
                          0, 24, uint32_t(band.bytesPerLine() * rows), band.constBits());
        }
        xcb_free_gc(c_, gc);
        const quint32 background = pixmap;
        xcb_change_window_attributes(c_, w, XCB_CW_BACK_PIXMAP, &background);
        // The window holds on to the pixmap for as long as it needs it.
        xcb_free_pixmap(c_, pixmap);
        // What already shows is drawn again from the new picture.
        xcb_clear_area(c_, 0, w, 0, 0, 0, 0);
        xcb_flush(c_);
        return true;
    }

    bool hasCompositor() const override { return selectionOwner(c_, atom("_NET_WM_CM_S0")) != XCB_WINDOW_NONE; }

    void flush() override { xcb_flush(c_); }

private:
    // Whether the server lays out pixmaps of `depth` as 32-bit words in this machine's byte order.
    bool holdsImagesAsIs(uint8_t depth) const
    {
        const xcb_setup_t *setup = xcb_get_setup(c_);
        const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
            return false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                return f.data->bits_per_pixel == 32;
        return false;
    }

    // Whether the visual keeps red, green and blue in the bytes the toolkit's images use.
    bool isPlainTrueColour(xcb_visualid_t visual) const
    {
        for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                           && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        return false;
    }

    xcb_atom_t atom(const char *name) const { return platform::atom(c_, name); }

    xcb_window_t windowProperty(xcb_window_t w, xcb_atom_t a) const
    {
        return property32(c_, w, a, XCB_ATOM_WINDOW, 1).value(0, XCB_WINDOW_NONE);
    }

    // A window that has gone reads as nothing.
    std::optional<quint32> cardinal(xcb_window_t w, xcb_atom_t a) const
    {
        const QList<uint32_t> values = property32(c_, w, a, XCB_ATOM_CARDINAL, 1);
        return values.isEmpty() ? std::nullopt : std::optional<quint32>(values.first());
    }

    void requestActive(xcb_window_t w, quint32 time, quint32 source)
    {
        xcb_client_message_event_t e = {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom("_NET_ACTIVE_WINDOW");
        e.data.data32[0] = source;
        e.data.data32[1] = time;
        xcb_send_event(c_, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(c_);
    }

    void addStates(xcb_window_t w, std::initializer_list<xcb_atom_t> states) { changeWindowStates(c_, w, states); }

    void onEveryDesktop(xcb_window_t w) { putOnEveryDesktop(c_, w); }

    xcb_connection_t *c_;
    xcb_screen_t *screen_;
};

} // namespace

std::unique_ptr<PanelWindows> createX11PanelWindows()
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t *c = x11->connection())
            return std::make_unique<X11PanelWindows>(c);
    return nullptr;
}

} // namespace platform
