"""An FTP server for the remote tests: pyftpdlib on 127.0.0.1.

Arguments: port, root folder, user name; the password arrives on standard
input. A folder holding a file named ".listing" answers LIST with that file's
lines as they are (other listing formats, hostile names). A file whose name
ends in ".broken" fails after its first 64 KiB have been sent.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class BrokenFile:
    def __init__(self, f):
        self._f = f
        self._sent = 0
        self.name = f.name
        self.closed = False

    def read(self, n):
        if self._sent >= 65536:
            raise OSError("the disk went away")
        data = self._f.read(min(n, 65536 - self._sent))
        self._sent += len(data)
        return data

    def close(self):
        self.closed = True
        self._f.close()

    def seek(self, *args):
        return self._f.seek(*args)

    def tell(self):
        return self._f.tell()


class ScriptedFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        scripted = os.path.join(basedir, ".listing")
        if os.path.isfile(scripted):
            with open(scripted, "rb") as f:
                for line in f.read().split(b"\n"):
                    if line:
                        yield line.rstrip(b"\r") + b"\r\n"
            return
        yield from super().format_list(basedir, [n for n in listing if n != ".listing"], ignore_err)

    def open(self, filename, mode):
        f = super().open(filename, mode)
        if filename.endswith(".broken") and "r" in mode:
            return BrokenFile(f)
        return f


def main():
    port, root, user = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    password = sys.stdin.readline().rstrip("\n")
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    authorizer.add_anonymous(root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.abstracted_fs = ScriptedFS
    handler.banner = "test server ready"
    handler.passive_ports = None
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", port), handler)
    server.max_cons = 256
    # A short poll: some events are otherwise seen only when the poll times out.
    server.serve_forever(timeout=0.02)


if __name__ == "__main__":
    main()
