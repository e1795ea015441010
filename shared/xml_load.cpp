// Reading a document file into UTF-16 text: byte-order marks, declared
// encodings (XML declaration, HTML meta elements), UTF-8 detection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/xml_reader.h"
#include "shared/xml_scan.h"
#include "shared/xml_tables.h"

namespace shared {

namespace {

// Only the first 1024 bytes are searched for a declared encoding, so a declaration or meta element
// further in is not seen.
constexpr std::size_t kSniffBytes = 1024;

// Drops characters that detail::isBlank accepts from both ends of the view; an all-blank view
// comes back empty.
std::u16string_view trimmed(std::u16string_view v) {
  while (!v.empty() && detail::isBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && detail::isBlank(v.back())) v.remove_suffix(1);
  return v;
}

// Returns the first position where needle matches haystack, ignoring case, or npos; a needle
// longer than the haystack never matches.
std::size_t findNoCase(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.size() > haystack.size()) return std::u16string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
    if (platform::equalsNoCase(haystack.substr(i, needle.size()), needle)) return i;
  return std::u16string_view::npos;
}

// "text/html; charset=windows-1252" -> "windows-1252".
std::u16string_view charsetOfContentType(std::u16string_view content) {
  // Takes the first "charset" anywhere in the value, then skips blanks to a required '=', then
  // blanks and quotes; the name runs to the next blank, ';' or quote. For "text/html; charset =
  // 'utf-8'" that gives "utf-8", and a "charset" with no '=' after it gives an empty view.
  const std::size_t at = findNoCase(content, u"charset");
  if (at == std::u16string_view::npos) return {};
  // 7 is the length of "charset".
  std::size_t i = at + 7;
  while (i < content.size() && detail::isBlank(content[i])) ++i;
  if (i >= content.size() || content[i] != u'=') return {};
  ++i;
  while (i < content.size() && (detail::isBlank(content[i]) || content[i] == u'"' || content[i] == u'\'')) ++i;
  const std::size_t start = i;
  while (i < content.size() && !detail::isBlank(content[i]) && content[i] != u';' && content[i] != u'"' &&
         content[i] != u'\'')
    ++i;
  return content.substr(start, i - start);
}

// The encoding an "xml" declaration names, looking at the nodes before the
// first element.
std::u16string xmlDeclaredEncoding(std::u16string_view text) {
  std::size_t pos = 0;
  // Scans node by node from the start and stops at the first element or at a node the scanner
  // could not close, because an XML declaration can only come before them.
  while (pos < text.size()) {
    const detail::XmlNode node = detail::scanNode(text, pos);
    if (!node.terminated || node.kind == XmlNodeKind::Element) break;
    // Only a processing instruction whose target is "xml", in any case, counts; once one is seen,
    // its encoding attribute or nothing is the answer, and later nodes are not looked at.
    if (node.kind == XmlNodeKind::ProcessingInstruction &&
        platform::equalsNoCase(text.substr(node.nameStart, node.nameEnd - node.nameStart), std::u16string_view(u"xml"))) {
      std::size_t vs = 0, ve = 0;
      // Attributes are searched from the end of the target name to node.end - 2, which leaves out
      // the closing "?>".
      if (detail::findAttribute(text, node.nameEnd, node.end - 2, u"encoding", true, vs, ve))
        return std::u16string(trimmed(text.substr(vs, ve - vs)));
      return {};
    }
    pos = node.end;
  }
  return {};
}

// The encoding an HTML document names in a "meta" element of its "head".
std::u16string htmlDeclaredEncoding(const std::u16string& text) {
  // The text goes through the XmlDocument parser even though it is HTML, and the element table is
  // then walked by hand.
  XmlDocument doc;
  doc.ParseText(text);
  const auto& elements = doc.Elements();
  // Element 0 holds the parsed top level, and index 0 also stands for "no element" in the
  // firstChild and next links; the first top-level element must be named html, in any case.
  const std::uint32_t root = elements[0].firstChild;
  if (root == 0 || !platform::equalsNoCase(doc.NameOf(root), std::u16string_view(u"html"))) return {};
  // Only the direct children of html are tried for head, following next links.
  std::uint32_t head = elements[root].firstChild;
  while (head != 0 && !platform::equalsNoCase(doc.NameOf(head), std::u16string_view(u"head")))
    head = elements[head].next;
  if (head == 0) return {};
  // HTML's "meta" has no end tag, so later elements of the head end up
  // nested inside the first meta: look at every element inside the head.
  const std::size_t headEnd = std::size_t{elements[head].offset} + elements[head].length;
  // Walks element indices after head while each one starts before head's end, which relies on the
  // table holding elements in document order. The first meta with a non-blank charset, or with an
  // http-equiv Content-Type whose content names a charset, wins.
  for (std::uint32_t e = head + 1; e < elements.size() && elements[e].offset < headEnd; ++e) {
    if (!platform::equalsNoCase(doc.NameOf(e), std::u16string_view(u"meta"))) continue;
    std::u16string value;
    if (doc.AttributeOf(e, u"charset", value, true)) {
      const std::u16string_view name = trimmed(value);
      if (!name.empty()) return std::u16string(name);
    }
    // A meta whose charset attribute is blank falls through to the http-equiv test on the same
    // element.
    std::u16string equiv, content;
    if (doc.AttributeOf(e, u"http-equiv", equiv, true) &&
        platform::equalsNoCase(trimmed(equiv), std::u16string_view(u"Content-Type")) &&
        doc.AttributeOf(e, u"content", content, true)) {
      const std::u16string_view name = charsetOfContentType(content);
      if (!name.empty()) return std::u16string(name);
    }
  }
  return {};
}

// The XML declaration is tried first, then the HTML meta elements; the name comes back as UTF-8,
// and it is empty when neither one names an encoding.
std::string declaredEncoding(std::string_view head) {
  const std::u16string text = platform::toUtf16(head);
  std::u16string name = xmlDeclaredEncoding(text);
  if (name.empty()) name = htmlDeclaredEncoding(text);
  return platform::toUtf8(name);
}

// The UTF-16 and UTF-32 code pages, in either byte order.
bool isSixteenBit(unsigned codePage) {
  return codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001;
}

}  // namespace

// Decides the encoding in this order: a byte-order mark, then an encoding declared in the first
// kSniffBytes, then UTF-8 when the first byte is '<', then UTF-8 if the bytes are valid UTF-8, and
// otherwise the ANSI code page. Nul bytes are dropped in every form, and info.description sums up
// the choice and the sizes.
void XmlDocument::DecodeFileBytes(std::string_view bytes, std::u16string& text, XmlFileInfo& info) {
  enum class Form { EightBit, Utf16LE, Utf16BE };
  Form form = Form::EightBit;
  // info is reset first, so nothing from an earlier file remains.
  info = XmlFileInfo{};
  info.bytes = bytes.size();
  info.codePage = platform::kAnsiCodePage;
  bool known = false;
  std::size_t skip = 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };

  // Only these three marks are recognized, and the bytes of a mark are skipped rather than
  // decoded.
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    info.encoding = "UTF-8", info.codePage = platform::kCodePageUtf8, skip = 3;
  } else if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    info.encoding = "UTF-16LE", info.codePage = platform::kCodePageUtf16LE, skip = 2, form = Form::Utf16LE;
  } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    info.encoding = "UTF-16BE", info.codePage = platform::kCodePageUtf16BE, skip = 2, form = Form::Utf16BE;
  }
  // known marks that the encoding came from somewhere other than the ANSI fallback; it picks the
  // first word of the description.
  info.byteOrderMark = known = skip != 0;

  if (!known) {
    const std::string declared = declaredEncoding(bytes.substr(0, kSniffBytes));
    if (!declared.empty()) {
      known = true;
      info.encoding = declared;
      unsigned cp = 0;
      // A name that charsetCodePage does not know keeps its declared spelling in info.encoding but
      // decodes with the ANSI code page.
      info.codePage = charsetCodePage(declared, cp) ? cp : platform::kAnsiCodePage;
      // The declaration was just read as 8-bit text, so the file cannot be
      // in a 16- or 32-bit form whatever it claims; read it as UTF-8.
      if (isSixteenBit(info.codePage)) info.encoding = "UTF-8", info.codePage = platform::kCodePageUtf8;
    } else if (!bytes.empty() && bytes[0] == '<') {
      // A leading '<' with no declaration is taken as UTF-8, which also skips the UTF-8 validity
      // check further down.
      known = true;
      info.encoding = "UTF-8", info.codePage = platform::kCodePageUtf8;
    }
  }

  const std::string_view rest = bytes.substr(skip);
  std::string notes;
  text.clear();
  if (rest.empty()) {
    notes = "0 length ";
  } else if (form != Form::EightBit) {
    // Example: 7 bytes after the mark give 3 units, and the seventh byte is ignored.
    const std::size_t units = rest.size() / 2;  // an odd last byte is not a character
    notes = platform::format("length %d ", units);
    text.reserve(units);
    std::size_t nulls = 0;
    for (std::size_t i = 0; i < units; ++i) {
      const auto lo = static_cast<unsigned char>(rest[2 * i]), hi = static_cast<unsigned char>(rest[2 * i + 1]);
      // Each pair of bytes forms one UTF-16 code unit, low byte first for UTF-16LE; surrogate
      // halves pass through as separate units.
      const auto unit = static_cast<char16_t>(form == Form::Utf16LE ? (lo | (hi << 8)) : (hi | (lo << 8)));
      // Zero units are counted and left out of the text.
      if (unit == 0)
        ++nulls;
      else
        text.push_back(unit);
    }
    if (nulls) notes += platform::format("(%d nulls removed) ", nulls);
    if (form == Form::Utf16BE) notes += "endian swap ";
  } else {
    notes = platform::format("length %d ", rest.size());
    std::string withoutNulls;
    std::string_view eight = rest;
    // The bytes are copied only when they hold a nul; otherwise the view of the original bytes is
    // converted directly.
    if (std::memchr(rest.data(), 0, rest.size())) {
      withoutNulls.reserve(rest.size());
      for (const char c : rest)
        if (c != 0) withoutNulls.push_back(c);
      notes += platform::format("(%d nulls removed) ", rest.size() - withoutNulls.size());
      eight = withoutNulls;
    }
    // The validity check runs only when nothing earlier decided the encoding, and the note is
    // added whether or not the check passes.
    if (!known) {
      if (platform::isValidUtf8(eight)) {
        known = true;
        info.encoding = "UTF-8", info.codePage = platform::kCodePageUtf8;
      }
      notes += "(used UTF-8 detection) ";
    }
    platform::codePageToUtf16(eight, info.codePage, text);
    notes += platform::format("to %d wide chars ", text.size());
  }
  // Example: EF BB BF followed by "<a/>" gives "UTF-8 BOM + length 4 to 4 wide chars ", while a
  // file whose encoding was never decided starts with "ANSI ".
  info.description = (known ? info.encoding + (info.byteOrderMark ? " BOM +" : "") + " " : std::string("ANSI ")) + notes;
}

// On failure, text is empty, both result and fileInfo_.description hold the reason, and it returns
// false; on success, result is the description that DecodeFileBytes built.
bool XmlDocument::ReadFileAsText(const std::string& path, std::u16string& text, std::string& result) {
  text.clear();
  fileInfo_ = XmlFileInfo{};
  auto fail = [&](std::string why) {
    result = std::move(why);
    fileInfo_.description = result;
    return false;
  };
  // One read into a buffer of the file's size; a file that grows meanwhile,
  // or one whose size the system does not know, is read on in blocks.
  const int fd = platform::openRegularFile(path);
  // The errno text from the failed open is the reason.
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    // errno is saved before close can change it.
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  // A regular file already over kMaxFileBytes is refused before any read.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return fail("File too large");
  }
  std::string bytes;
  // The extra byte lets a full buffer show that a regular file grew after fstat. A 10-byte file
  // gets an 11-byte buffer: the read returns 10, the next read returns 0, and the loop ends. An
  // 11th byte would fill the buffer and double it.
  bytes.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
  std::size_t got = 0;
  int readError = 0;
  bool tooLarge = false;
  while (true) {
    // A full buffer doubles until its size passes kMaxFileBytes.
    if (got == bytes.size()) {
      if (bytes.size() > kMaxFileBytes) {
        tooLarge = true;
        break;
      }
      bytes.resize(bytes.size() * 2);
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      readError = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (readError) return fail(std::strerror(readError));
  // got is checked as well, because the last doubling can take the buffer past the limit before it
  // fills.
  if (tooLarge || got > kMaxFileBytes) return fail("File too large");
  bytes.resize(got);
  DecodeFileBytes(bytes, text, fileInfo_);
  result = fileInfo_.description;
  return true;
}

}  // namespace shared
