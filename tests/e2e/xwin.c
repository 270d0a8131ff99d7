/* Window look-ups, close requests and keyboard map entries for the
 * end-to-end scripts.
 *
 *   xwin find NAME   prints, one a line, the ids of the mapped top-level
 *                    windows whose title is exactly NAME; exit 1 if none
 *   xwin close ID    asks window ID to close, as a window manager's close
 *                    box does (WM_DELETE_WINDOW)
 *   xwin bind TEXT   puts each non-ASCII character of the UTF-8 TEXT on a
 *                    spare key of the keyboard map, so that xdotool finds it
 *                    there and types it without remapping keys on the fly
 *                    (a program that reads the map late would otherwise see
 *                    the wrong character)
 *
 * The title is read from _NET_WM_NAME (UTF-8) or else WM_NAME, byte for
 * byte, so Cyrillic titles match whatever the caller's locale. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int usage(void)
{
    fprintf(stderr, "usage: xwin find NAME | xwin close ID | xwin bind TEXT\n");
    return 2;
}

/* The raw bytes of a text property, or NULL; the caller frees them. */
static char* text_property(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) != Success)
        return NULL;
    if (data != NULL && (type == None || format != 8)) {
        XFree(data);
        return NULL;
    }
    return (char*)data;
}

static int title_is(Display* display, Window window, const char* name)
{
    char* title = text_property(display, window, XInternAtom(display, "_NET_WM_NAME", False));
    if (title == NULL)
        title = text_property(display, window, XA_WM_NAME);
    if (title == NULL)
        return 0;
    const int same = strcmp(title, name) == 0;
    XFree(title);
    return same;
}

static int is_mapped(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

static int find_windows(Display* display, const char* name)
{
    Window root_return, parent_return, *children = NULL;
    unsigned int count = 0;
    int found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return, &children,
                    &count))
        return 1;
    for (unsigned int i = 0; i < count; ++i) {
        if (is_mapped(display, children[i]) && title_is(display, children[i], name)) {
            printf("%lu\n", (unsigned long)children[i]);
            found = 1;
        }
    }
    if (children != NULL)
        XFree(children);
    return found ? 0 : 1;
}

static int close_window(Display* display, const char* id_text)
{
    char* end = NULL;
    const Window window = (Window)strtoul(id_text, &end, 0);
    if (end == id_text || *end != '\0') {
        fprintf(stderr, "xwin: not a window id: %s\n", id_text);
        return 2;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XSync(display, False);
    return 0;
}

/* Decodes one UTF-8 sequence; returns its length, or 0 when malformed. */
static int utf8_decode(const unsigned char* text, unsigned long* code)
{
    int length;
    if (text[0] < 0x80) {
        *code = text[0];
        return 1;
    }
    if ((text[0] & 0xE0) == 0xC0) {
        *code = text[0] & 0x1F;
        length = 2;
    } else if ((text[0] & 0xF0) == 0xE0) {
        *code = text[0] & 0x0F;
        length = 3;
    } else if ((text[0] & 0xF8) == 0xF0) {
        *code = text[0] & 0x07;
        length = 4;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        *code = (*code << 6) | (text[i] & 0x3F);
    }
    return length;
}

/* The keysym xdotool looks for: the Unicode one, 0x01000000 + code point. */
static KeySym unicode_keysym(unsigned long code) { return (KeySym)(0x01000000UL | code); }

static int keysym_mapped(const KeySym* map, int keycodes, int per_keycode, KeySym keysym)
{
    for (int i = 0; i < keycodes * per_keycode; ++i) {
        if (map[i] == keysym)
            return 1;
    }
    return 0;
}

/* The next keycode after `from` with no keysym at all, or 0. */
static int spare_keycode(const KeySym* map, int low, int high, int per_keycode, int from)
{
    for (int keycode = from + 1; keycode <= high; ++keycode) {
        int empty = 1;
        for (int j = 0; j < per_keycode; ++j)
            empty = empty && map[(keycode - low) * per_keycode + j] == NoSymbol;
        if (empty)
            return keycode;
    }
    return 0;
}

static int bind_text(Display* display, const char* text)
{
    int low, high, per_keycode;
    XDisplayKeycodes(display, &low, &high);
    const int keycodes = high - low + 1;
    KeySym* map = XGetKeyboardMapping(display, (KeyCode)low, keycodes, &per_keycode);
    if (map == NULL)
        return 1;
    int status = 0, keycode = low - 1;
    for (const unsigned char* p = (const unsigned char*)text; *p != '\0';) {
        unsigned long code;
        const int length = utf8_decode(p, &code);
        if (length == 0) {
            fprintf(stderr, "xwin: text is not UTF-8\n");
            status = 2;
            break;
        }
        p += length;
        const KeySym keysym = unicode_keysym(code);
        if (code < 0x80 || keysym_mapped(map, keycodes, per_keycode, keysym))
            continue;
        keycode = spare_keycode(map, low, high, per_keycode, keycode);
        if (keycode == 0) {
            fprintf(stderr, "xwin: no spare key left\n");
            status = 1;
            break;
        }
        /* The same character with and without Shift. */
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, keycode, 2, both, 1);
        map[(keycode - low) * per_keycode] = keysym;
    }
    XFree(map);
    XSync(display, False);
    return status;
}

/* Windows come and go while they are looked at; a request on one that has
 * just gone is not an error of ours. */
static int ignore_error(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xwin: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignore_error);
    int status;
    if (strcmp(argv[1], "find") == 0)
        status = find_windows(display, argv[2]);
    else if (strcmp(argv[1], "close") == 0)
        status = close_window(display, argv[2]);
    else if (strcmp(argv[1], "bind") == 0)
        status = bind_text(display, argv[2]);
    else
        status = usage();
    XCloseDisplay(display);
    return status;
}
