#!/usr/bin/env python3
"""A CardDAV address book of N generated cards, for measuring `mvdb sync` on books far larger
than a real server can be filled with in a benchmark's time (Radicale takes minutes per
thousand cards). It answers only what a first download asks: the address book's PROPFIND, the
sync-collection REPORT (every card, one token) and addressbook-multiget REPORTs.
    many_cards_server.py PORT N
"""
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, N = int(sys.argv[1]), int(sys.argv[2])
BOOK = "/book/"
HEAD = '<?xml version="1.0" encoding="utf-8"?>\n<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'


def card(i):
    return (f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-{i}\r\nN:Person{i};Test;;;\r\nFN:Test Person{i}\r\n"
            f"EMAIL;TYPE=INTERNET:person{i}@example.org\r\nTEL;TYPE=HOME:555 {i % 10000:04d}\r\n"
            f"BDAY:19{i % 90 + 10:02d}-0{i % 9 + 1}-1{i % 9}\r\nEND:VCARD\r\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body):
        data = body.encode()
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def request_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()

    def do_PROPFIND(self):
        self.request_body()
        self.answer(HEAD + f"<d:response><d:href>{BOOK}</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                    "<c:addressbook/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                    "</d:response></d:multistatus>")

    def do_REPORT(self):
        body = self.request_body()
        if "sync-collection" in body:
            parts = [HEAD]
            parts += [f"<d:response><d:href>{BOOK}{i}.vcf</d:href><d:propstat><d:prop><d:getetag>\"{i}\"</d:getetag>"
                      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" for i in range(N)]
            parts.append("<d:sync-token>http://example.org/sync/1</d:sync-token></d:multistatus>")
            self.answer("".join(parts))
            return
        parts = [HEAD]
        for href in re.findall(r"<d:href>([^<]*)</d:href>|<href[^>]*>([^<]*)</href>", body):
            href = href[0] or href[1]
            i = int(href.rsplit("/", 1)[1].split(".")[0])
            parts.append(f"<d:response><d:href>{href}</d:href><d:propstat><d:prop><d:getetag>\"{i}\"</d:getetag>"
                         f"<c:address-data>{card(i)}</c:address-data></d:prop>"
                         "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>")
        parts.append("</d:multistatus>")
        self.answer("".join(parts))


ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
