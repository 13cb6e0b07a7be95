# KALMIO's link to LibreOffice Writer over UNO.
#
# The program starts this script with the Python that carries LibreOffice's "uno" module
# and talks to it over standard input and output, one JSON object per line in each
# direction. Every request gets exactly one answer line {"ok": true, ...} or
# {"ok": false, "error": KIND, "detail": TEXT}; while LibreOffice is being started,
# {"progress": SECONDS} lines come before the answer.
#
# Requests:
#   {"cmd": "connect", "pipe": NAME, "soffice": PATH, "headless": BOOL,
#    "profile": URL or "", "timeout": SECONDS}
#       connects to the office listening on the named pipe; when none listens, starts
#       soffice accepting on that pipe and waits for it. Answers "started": the process
#       id of a soffice started here, or 0.
#   {"cmd": "new"}                      a new, visible text document; answers "doc": ID
#   {"cmd": "insert", "doc": ID, "text": TEXT, "fixed": [LINE, ...]}
#       inserts TEXT at the document's insertion point (its view cursor, replacing what
#       is selected there), one paragraph per line; the lines numbered in "fixed" (from 0)
#       take the fixed-width paragraph style "Preformatted Text", the others the style of
#       the paragraph at the insertion point. The cursor ends behind it, and the
#       document's window comes to the front.
#   {"cmd": "text", "doc": ID}          the document's whole text, paragraphs joined by "\n"
#   {"cmd": "styles", "doc": ID}        "styles": each paragraph's style name, in order
#   {"cmd": "close", "doc": ID}         closes the document without saving it
#   {"cmd": "terminate"}                ends the office
#   {"cmd": "quit"}                     ends this script
#
# Error kinds: "nouno" (the uno module is missing), "nosoffice" (soffice cannot be run),
# "startfailed" (soffice ended with an error), "nogui" (the office has no windows to
# show a document in), "timeout" (no office on the pipe in time),
# "nowriter" (the office makes no text documents), "gone" (the document was closed),
# "lost" (the office itself is gone), "failed" (anything else).

import json
import os
import subprocess
import sys
import time


def answer(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def fail(kind, detail=""):
    answer({"ok": False, "error": kind, "detail": str(detail)})


# Writer's own fixed-width paragraph style: the statistics keep their columns of blanks.
FIXED_STYLE = "Preformatted Text"


try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK
    HAVE_UNO = True
    UNO_ERROR = ""
except Exception as e:  # noqa: BLE001 - any import failure means the same to the user
    HAVE_UNO = False
    UNO_ERROR = str(e)


def has_window_plugin(soffice):
    """False for an office built without windows (Debian's "-nogui" packages): it would
    run, but no document of it could be seen. Unknown layouts count as having them."""
    path = soffice
    if os.sep not in path:
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            if os.access(os.path.join(folder, path), os.X_OK):
                path = os.path.join(folder, path)
                break
        else:
            return True
    folder = os.path.dirname(os.path.realpath(path))
    try:
        names = os.listdir(folder)
    except OSError:
        return True
    if "soffice.bin" not in names:
        return True
    return any(n.startswith("libvclplug_") for n in names)


class Office:
    def __init__(self):
        self.ctx = None
        self.desktop = None
        self.docs = {}
        self.next_id = 1

    def try_connect(self, pipe):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        ctx = resolver.resolve(
            "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        desktop = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx)
        self.ctx, self.desktop = ctx, desktop

    def connect(self, req):
        pipe = req["pipe"]
        try:
            self.try_connect(pipe)
            answer({"ok": True, "started": 0})
            return
        except NoConnectException:
            pass
        if not req.get("headless") and not has_window_plugin(req["soffice"]):
            fail("nogui", "no window plugin beside %s" % req["soffice"])
            return
        args = [req["soffice"]]
        if req.get("headless"):
            args.append("--headless")
        args += ["--nologo", "--norestore", "--nodefault",
                 "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
        if req.get("profile"):
            args.append("-env:UserInstallation=" + req["profile"])
        try:
            # A session of its own: the office outlives this script and the program,
            # with the user's documents in it.
            proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        except OSError as e:
            fail("nosoffice", e)
            return
        timeout = float(req.get("timeout", 60))
        start = time.monotonic()
        last_note = start
        while True:
            try:
                self.try_connect(pipe)
                answer({"ok": True, "started": proc.pid})
                return
            except NoConnectException:
                pass
            now = time.monotonic()
            code = proc.poll()
            # An office already running with the same profile takes the request over and
            # the new process ends at once with 0; only an error code is a failure.
            if code is not None and code != 0:
                fail("startfailed", "soffice ended with code %d" % code)
                return
            if now - start >= timeout:
                fail("timeout", "no office on the pipe after %d s" % int(timeout))
                return
            if now - last_note >= 0.5:
                answer({"progress": round(now - start, 1)})
                last_note = now
            time.sleep(0.2)

    def alive(self):
        try:
            self.desktop.getComponents()
            return True
        except Exception:  # noqa: BLE001 - a dead bridge raises several kinds
            return False

    def doc(self, req):
        d = self.docs.get(req.get("doc"))
        if d is None:
            return None
        try:
            if d.getCurrentController() is None:
                return None
        except Exception:  # noqa: BLE001 - disposed document or dead bridge
            return None
        return d

    def gone_or_lost(self, req):
        self.docs.pop(req.get("doc"), None)
        if self.desktop is None or not self.alive():
            fail("lost", "the office is no longer running")
        else:
            fail("gone", "the document was closed")

    def new(self, req):
        if self.desktop is None:
            fail("lost", "not connected")
            return
        hidden = PropertyValue()
        hidden.Name = "Hidden"
        hidden.Value = False
        try:
            d = self.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, (hidden,))
        except Exception as e:  # noqa: BLE001
            if not self.alive():
                fail("lost", e)
            else:
                fail("nowriter", e)
            return
        if d is None or not hasattr(d, "getText"):
            fail("nowriter", "no text document was made")
            return
        ident = self.next_id
        self.next_id += 1
        self.docs[ident] = d
        self.show(d)
        answer({"ok": True, "doc": ident})

    @staticmethod
    def show(d):
        try:
            window = d.getCurrentController().getFrame().getContainerWindow()
            window.setVisible(True)
            window.toFront()
        except Exception:  # noqa: BLE001 - a headless office has no window to show
            pass

    def insert(self, req):
        d = self.doc(req)
        if d is None:
            self.gone_or_lost(req)
            return
        try:
            view = d.getCurrentController().getViewCursor()
            text = view.getText()
            cursor = text.createTextCursorByRange(view)
            # What is selected is replaced, as pasting replaces it.
            text.insertString(cursor, "", True)
            lines = req["text"].replace("\r\n", "\n").replace("\r", "\n").split("\n")
            fixed = set(req.get("fixed", []))
            base = cursor.getPropertyValue("ParaStyleName")
            for i, line in enumerate(lines):
                if i > 0:
                    text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
                if fixed:
                    cursor.setPropertyValue("ParaStyleName", FIXED_STYLE if i in fixed else base)
                if line:
                    text.insertString(cursor, line, False)
            cursor.collapseToEnd()
            view.gotoRange(cursor, False)
        except Exception as e:  # noqa: BLE001
            if self.doc(req) is None:
                self.gone_or_lost(req)
            else:
                fail("failed", e)
            return
        self.show(d)
        answer({"ok": True})

    def text(self, req):
        d = self.doc(req)
        if d is None:
            self.gone_or_lost(req)
            return
        answer({"ok": True, "text": d.getText().getString()})

    def styles(self, req):
        d = self.doc(req)
        if d is None:
            self.gone_or_lost(req)
            return
        names = []
        paragraphs = d.getText().createEnumeration()
        while paragraphs.hasMoreElements():
            names.append(paragraphs.nextElement().getPropertyValue("ParaStyleName"))
        answer({"ok": True, "styles": names})

    def close(self, req):
        d = self.doc(req)
        self.docs.pop(req.get("doc"), None)
        if d is not None:
            d.close(True)
        answer({"ok": True})

    def terminate(self, _req):
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:  # noqa: BLE001 - the office drops the bridge as it ends
            pass
        self.desktop = None
        self.docs.clear()
        answer({"ok": True})


def main():
    office = Office()
    handlers = {
        "connect": office.connect, "new": office.new, "insert": office.insert,
        "text": office.text, "styles": office.styles, "close": office.close, "terminate": office.terminate,
    }
    for raw in sys.stdin:
        raw = raw.strip()
        if not raw:
            continue
        try:
            req = json.loads(raw)
        except ValueError as e:
            fail("failed", "bad request: %s" % e)
            continue
        cmd = req.get("cmd")
        if cmd == "quit":
            answer({"ok": True})
            return
        if not HAVE_UNO:
            fail("nouno", UNO_ERROR)
            continue
        handler = handlers.get(cmd)
        if handler is None:
            fail("failed", "unknown request %r" % cmd)
            continue
        try:
            handler(req)
        except Exception as e:  # noqa: BLE001 - one answer per request, whatever happens
            fail("lost" if not office.alive() else "failed", e)


if __name__ == "__main__":
    main()
