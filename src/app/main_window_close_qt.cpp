#include "app/main_window_close_qt.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_context_qt.h"
#include "app/dispatch.h"

#if defined(TARNEL_HAVE_XCB) && QT_CONFIG(xcb)
#define TARNEL_CATCH_X11_CLOSE 1
#include <xcb/xcb.h>
#endif

namespace tarnel {

namespace {

#ifdef TARNEL_CATCH_X11_CLOSE

// Ends every modal dialog, innermost first, as its Cancel would. Returns
// false when one refused to go.
bool endModalDialogs() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        if (QApplication::activeModalWidget() == modal) return false;
    }
    return true;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Owned by the main window: it goes with it, and its base removes it from
// the application then.
class CloseFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    CloseFilter(AppContext& context, xcb_connection_t* connection, QObject* parent)
        : QObject(parent),
          m_context(context),
          m_protocols(internAtom(connection, "WM_PROTOCOLS")),
          m_delete(internAtom(connection, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || m_delete == XCB_ATOM_NONE) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete) return false;
        QWidget* main = m_context.mainWidget();
        if (!main || !main->internalWinId() || client->window != static_cast<xcb_window_t>(main->internalWinId()))
            return false;
        // Unblocked, Qt delivers the close itself.
        if (!QApplication::activeModalWidget()) return false;
        // "Are you sure?" is open already: it is the answer to this request.
        if (m_context.quitFlag()) return true;
        if (!endModalDialogs()) return true;
        // As the close box would, once this event is handled: the dialogs
        // are hidden by then, the question comes after them.
        AppContext* context = &m_context;
        QTimer::singleShot(0, main, [context] { context->dispatch().deliver(kWindowMain, WindowEvent::Close); });
        return true;
    }

private:
    AppContext& m_context;
    xcb_atom_t m_protocols;
    xcb_atom_t m_delete;
};

#endif

}  // namespace

void endDialogsOnMainWindowClose(AppContext& context) {
#ifdef TARNEL_CATCH_X11_CLOSE
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QWidget* main = context.mainWidget();
    if (!x11 || !x11->connection() || !main) return;
    QCoreApplication::instance()->installNativeEventFilter(new CloseFilter(context, x11->connection(), main));
#else
    (void)context;
#endif
}

}  // namespace tarnel
