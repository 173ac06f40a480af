// BasicString: buffers, copies, appends and the text comparisons.
#include "runtime/string/basic_string.h"

#include <cstring>
#include <new>

namespace {

// The one shared empty text: never written, never released.
const char kSharedEmpty[1] = {0};
// What CStr hands out for an empty or freed string.
const char kStaticEmpty[1] = {0};

// Step by which every Reserve rounds up; with a step of 16, Reserve(15) gives 16 bytes and
// Reserve(16) gives 32.
constexpr std::uint64_t kGrowth = build::kTextGrowth;

// Sizes that would not fit the 32-bit capacity field throw bad_alloc; the trailing () zero-fills
// the whole new buffer, so bytes past the text always read as NUL.
char* AllocateText(std::uint64_t size) {
    if (size > 0xFFFFFFFFull) throw std::bad_alloc();
    return new char[static_cast<std::size_t>(size)]();
}

// Null pointers (a freed record) read as the empty text, so the comparisons below never
// dereference null.
const char* ReadPointer(const char* p) noexcept { return p ? p : kStaticEmpty; }

}  // namespace

const char* BasicString::SharedEmpty() noexcept { return kSharedEmpty; }

// Writes the fields without looking at them, so it is the first step for uninitialised or freed
// records; capacity 0 marks the shared text as not writable.
void BasicString::InitEmpty() noexcept {
    text_ = const_cast<char*>(kSharedEmpty);
    capacity_ = 0;
    length_ = 0;
}

// Even an empty text gets a buffer here, because Reserve(0) on capacity 0 always allocates.
void BasicString::InitFromText(const char* text) {
    InitEmpty();
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
    Reserve(n);
    std::memcpy(text_, text, n);
    text_[n] = 0;
    length_ = n;
}

// Like InitFromText, this always allocates, so a copy never shares the other string's buffer or
// the shared empty text.
void BasicString::CopyConstruct(const BasicString& other) {
    InitEmpty();
    Reserve(other.length_);
    length_ = other.length_;
    CopyCounted(0, other.text_, other.length_);
    text_[length_] = 0;
}

// A source whose pointer is null (freed) leaves this string on the shared empty text; the source
// is reset so its destructor releases nothing.
BasicString::BasicString(BasicString&& other) noexcept
    : text_(other.text_), capacity_(other.capacity_), length_(other.length_) {
    if (!text_) InitEmpty();
    other.InitEmpty();
}

// The self check matters: without it Free would release the buffer about to be taken over.
BasicString& BasicString::operator=(BasicString&& other) noexcept {
    if (this != &other) {
        Free();
        text_ = other.text_;
        capacity_ = other.capacity_;
        length_ = other.length_;
        if (!text_) InitEmpty();
        other.InitEmpty();
    }
    return *this;
}

// The shared empty text is never deleted; after this, CStr still works because length_ is 0.
void BasicString::Free() noexcept {
    if (text_ && text_ != kSharedEmpty) delete[] text_;
    text_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

// A string on the shared empty text, or a freed one, has capacity 0 and so owns no pointer.
bool BasicString::Owns(const char* p) const noexcept {
    return capacity_ != 0 && p >= text_ && p < text_ + capacity_;
}

// Capacity must exceed n so that a NUL fits at index n; equality triggers growth.
void BasicString::Reserve(std::uint32_t n) {
    if (capacity_ > n) return;
    std::uint64_t newCapacity = (static_cast<std::uint64_t>(n) / kGrowth) * kGrowth + kGrowth;
    char* buffer = AllocateText(newCapacity);
    if (text_ == nullptr || text_ == kSharedEmpty) {
        buffer[0] = 0;
    } else {
        // The whole old buffer moves, so text after an inner NUL survives too.
        std::memcpy(buffer, text_, capacity_);
        delete[] text_;
    }
    text_ = buffer;
    capacity_ = static_cast<std::uint32_t>(newCapacity);
}

// Negative sizes count as 0; the caller writes at most n bytes plus a NUL and must then call
// Recount or SetLengthUnchecked.
char* BasicString::Buffer(int n) {
    Reserve(n < 0 ? 0u : static_cast<std::uint32_t>(n));
    return text_;
}

// The scan is bounded by capacity, so a buffer with no NUL yields length == capacity; on the
// shared text capacity 0 gives 0.
void BasicString::Recount() noexcept {
    length_ = 0;
    if (!text_) return;
    while (length_ < capacity_ && text_[length_] != 0) ++length_;
}

// An empty length hands out the static text even if the buffer still holds old bytes.
const char* BasicString::CStr() const noexcept {
    return (length_ != 0 && text_) ? text_ : kStaticEmpty;
}

// The bound is the capacity, not the length, so bytes past the text are readable (as 0 or stale
// data); an empty string always reads 0.
int BasicString::CharAt(std::uint32_t i) const noexcept {
    if (length_ == 0 || i >= capacity_) return 0;
    return static_cast<unsigned char>(text_[i]);
}

// The length is not changed; capacity 0 keeps the shared empty text from ever being written.
void BasicString::SetCharAt(std::uint32_t i, int byte) noexcept {
    if (i < capacity_) text_[i] = static_cast<char>(byte);
}

// The caller must already have reserved at + n bytes; a null src writes n NULs.
void BasicString::CopyCounted(std::uint32_t at, const char* src, std::uint32_t n) noexcept {
    std::uint32_t i = 0;
    if (src) {
        for (; i < n && src[i] != 0; ++i) text_[at + i] = src[i];
    }
    for (; i < n; ++i) text_[at + i] = 0;
}

// Reserve(n) leaves room for the NUL written at index n.
void BasicString::Assign(const BasicString& other) {
    if (this == &other) return;
    std::uint32_t n = other.length_;
    Reserve(n);
    length_ = n;
    CopyCounted(0, other.text_, n);
    text_[n] = 0;
}

// The offset is taken before Reserve, which may delete the old buffer; memmove then reads from the
// new copy, where the text keeps the same offset.
void BasicString::AssignText(const char* text) {
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
    bool inside = Owns(text);
    std::uint32_t offset = inside ? static_cast<std::uint32_t>(text - text_) : 0;
    Reserve(n);
    length_ = n;
    std::memmove(text_, inside ? text_ + offset : text, n);
    text_[n] = 0;
}

// Capacity becomes exactly n + 1 with no growth step; the new buffer is filled before the old one
// is deleted, so text inside this string is still readable during the copy.
void BasicString::AssignTextExact(const char* text) {
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
    char* buffer = AllocateText(static_cast<std::uint64_t>(n) + 1);
    std::memcpy(buffer, text, n + 1);
    if (text_ && text_ != kSharedEmpty) delete[] text_;
    text_ = buffer;
    capacity_ = n + 1;
    length_ = n;
}

// n is read before length_ changes, so appending a string to itself copies only its old length; a
// total at the 32-bit maximum throws.
void BasicString::Append(const BasicString& other) {
    std::uint32_t n = other.length_;
    std::uint32_t p = length_;
    std::uint64_t total = static_cast<std::uint64_t>(p) + n;
    if (total >= 0xFFFFFFFFull) throw std::bad_alloc();
    Reserve(static_cast<std::uint32_t>(total));
    length_ = static_cast<std::uint32_t>(total);
    // Appending a string to itself: after a move the old text sits at the start
    // of the new buffer, and the copy does not overlap it.
    CopyCounted(p, this == &other ? text_ : other.text_, n);
    text_[length_] = 0;
}

// Example: "ab" plus "cd" sets length 4, reserves, finds the end at offset 2, moves two bytes and
// writes the NUL at index 4.
BasicString& BasicString::AppendText(const char* text) {
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
    bool inside = Owns(text);
    std::uint32_t offset = inside ? static_cast<std::uint32_t>(text - text_) : 0;
    std::uint64_t total = static_cast<std::uint64_t>(length_) + n;
    if (total >= 0xFFFFFFFFull) throw std::bad_alloc();
    length_ = static_cast<std::uint32_t>(total);
    Reserve(length_);
    const char* source = inside ? text_ + offset : text;
    // The text goes onto the end of what the buffer holds up to its first NUL.
    char* end = text_ + std::strlen(text_);
    std::memmove(end, source, n);
    end[n] = 0;
    text_[length_] = 0;
    return *this;
}

// Positions at or past the length do nothing; Recount then stops at the new NUL or at an earlier
// one.
void BasicString::Truncate(std::uint32_t position) noexcept {
    if (position < length_) {
        text_[position] = 0;
        Recount();
    }
}

// ---- comparisons ---------------------------------------------------------

namespace {

// The result is folded to -1, 0 or 1; "ab" against "abc" gives -1, so a proper prefix sorts first.
int CompareBytes(const char* a, const char* b) noexcept {
    // strcmp compares the bytes as unsigned char values.
    int c = std::strcmp(ReadPointer(a), ReadPointer(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

inline BasicNumber Truth(bool b) noexcept { return b ? BasicNumber(1) : BasicNumber(0); }

}  // namespace

int TextCompare(const BasicString& a, const char* b) noexcept {
    return CompareBytes(a.RawPointer(), b);
}

// Each relation expands to four overloads that differ only in which side is a BasicString.
#define BASIC_TEXT_RELATION_BODY(Name, expr)                                               \
    BasicNumber Name(const BasicString& a, const BasicString& b) noexcept {                \
        int c = CompareBytes(a.RawPointer(), b.RawPointer());                              \
        return Truth(expr);                                                                \
    }                                                                                      \
    BasicNumber Name(const char* a, const char* b) noexcept {                              \
        int c = CompareBytes(a, b);                                                        \
        return Truth(expr);                                                                \
    }                                                                                      \
    BasicNumber Name(const char* a, const BasicString& b) noexcept {                       \
        int c = CompareBytes(a, b.RawPointer());                                           \
        return Truth(expr);                                                                \
    }                                                                                      \
    BasicNumber Name(const BasicString& a, const char* b) noexcept {                       \
        int c = CompareBytes(a.RawPointer(), b);                                           \
        return Truth(expr);                                                                \
    }

BASIC_TEXT_RELATION_BODY(TextLess, c < 0)
BASIC_TEXT_RELATION_BODY(TextGreater, c > 0)
BASIC_TEXT_RELATION_BODY(TextLessEqual, c <= 0)
BASIC_TEXT_RELATION_BODY(TextGreaterEqual, c >= 0)
#undef BASIC_TEXT_RELATION_BODY

// Equality of two strings looks at the length fields first.
BasicNumber TextEqual(const BasicString& a, const BasicString& b) noexcept {
    // Strings with different length fields are unequal without reading any bytes; the char pointer
    // overloads have no length to check and compare bytes alone.
    if (a.LengthField() != b.LengthField()) return 0;
    return Truth(CompareBytes(a.RawPointer(), b.RawPointer()) == 0);
}
BasicNumber TextEqual(const char* a, const char* b) noexcept { return Truth(CompareBytes(a, b) == 0); }
BasicNumber TextEqual(const char* a, const BasicString& b) noexcept {
    return Truth(CompareBytes(a, b.RawPointer()) == 0);
}
BasicNumber TextEqual(const BasicString& a, const char* b) noexcept {
    return Truth(CompareBytes(a.RawPointer(), b) == 0);
}
// Subtracting from 1 turns the exact 1.0 or 0.0 of TextEqual into its opposite.
BasicNumber TextNotEqual(const BasicString& a, const BasicString& b) noexcept { return 1 - TextEqual(a, b); }
BasicNumber TextNotEqual(const char* a, const char* b) noexcept { return 1 - TextEqual(a, b); }
BasicNumber TextNotEqual(const char* a, const BasicString& b) noexcept { return 1 - TextEqual(a, b); }
BasicNumber TextNotEqual(const BasicString& a, const char* b) noexcept { return 1 - TextEqual(a, b); }
