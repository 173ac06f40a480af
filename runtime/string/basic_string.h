// BasicString: the text type of the BASIC program and of the whole run time.
//
// A plain record of three fields (text pointer, capacity, length).  Strings that
// never needed room share one static empty text, so empty strings and
// temporaries cost no allocation; the first write of any kind gives a string a
// buffer, and buffers grow to (n rounded down to a multiple of G) + G, where G is
// the program's text growth step.  Copies are deep: every string owns its
// buffer alone.  Number texts live in number_text.h, joining in text_concat.h,
// and text-with-number comparisons in mixed_compare.h.
#pragma once

#include <cstdint>

#include "config/build_constants.h"

class BasicString {
public:
    // Construction (InitEmpty), from raw text (FromText), copy (CopyConstruct).
    BasicString() noexcept { InitEmpty(); }
    explicit BasicString(const char* text) { InitFromText(text); }
    BasicString(const BasicString& other) { CopyConstruct(other); }
    BasicString(BasicString&& other) noexcept;
    ~BasicString() { Free(); }

    BasicString& operator=(const BasicString& other) {
        Assign(other);
        return *this;
    }
    BasicString& operator=(BasicString&& other) noexcept;

    static BasicString FromText(const char* text) { return BasicString(text); }

    // Puts the record on the shared empty text without releasing anything: for a
    // record that was freed (or never constructed).
    void InitEmpty() noexcept;
    // Releases the owned buffer, if any, and leaves null, 0, 0.  Only CStr and
    // Free may be used on the record afterwards, until it is constructed again.
    void Free() noexcept;

    // Buffer management.
    void Reserve(std::uint32_t n);
    char* Buffer(int n);
    void Recount() noexcept;

    // Reading.
    const char* CStr() const noexcept;
    std::int32_t Length() const noexcept { return static_cast<std::int32_t>(length_); }
    BasicNumber LengthAsNumber() const noexcept { return static_cast<BasicNumber>(length_); }
    int CharAt(std::uint32_t i) const noexcept;
    BasicNumber ToNumber() const noexcept;
    std::uint32_t Capacity() const noexcept { return capacity_; }
    std::uint32_t LengthField() const noexcept { return length_; }
    bool UsesSharedEmpty() const noexcept { return text_ == SharedEmpty(); }
    const char* RawPointer() const noexcept { return text_; }

    // Changing.
    void AssignText(const char* text);
    void Assign(const BasicString& other);
    void AssignTextExact(const char* text);
    void Append(const BasicString& other);
    BasicString& AppendText(const char* text);
    void SetCharAt(std::uint32_t i, int byte) noexcept;
    void Truncate(std::uint32_t position) noexcept;

    // Number texts (number_text.cpp) and in-place number appends (text_concat.cpp).
    void AssignNumber(double value);
    void AssignFloat(float value);
    void AssignInt(std::int32_t value);
    BasicString& AppendInt(std::int32_t value);
    BasicString& AppendFloat(float value);
    BasicString& AppendNumber(double value);

    // Case copies and in-place clean-up (string_functions.cpp).  Only the ASCII
    // letters change: the locale never decides what a letter is.
    static BasicString ToLower(const BasicString& text);
    static BasicString ToUpper(const BasicString& text);
    // Drops bytes below 32 from the end (line ends read from files).
    void TrimTrailingControl() noexcept;
    // Turns every backslash into a slash, in place (paths written for Windows).
    void BackslashToSlash() noexcept;

    // Sets the length field directly; for writers that fill Buffer() themselves
    // and know the length (the caller keeps the invariants).
    void SetLengthUnchecked(std::uint32_t n) noexcept { length_ = n; }

    static const char* SharedEmpty() noexcept;

private:
    void InitFromText(const char* text);
    void CopyConstruct(const BasicString& other);
    // Copies n bytes of src to offset at, stopping at a NUL of src and filling
    // the rest of the n bytes with NULs.
    void CopyCounted(std::uint32_t at, const char* src, std::uint32_t n) noexcept;
    bool Owns(const char* p) const noexcept;

    char* text_;
    std::uint32_t capacity_;
    std::uint32_t length_;
};

// Text comparisons: byte by byte as unsigned values; a proper prefix sorts first.
// Each relation returns exactly 1.0 or 0.0.
#define BASIC_TEXT_RELATION(Name)                                  \
    BasicNumber Name(const BasicString& a, const BasicString& b) noexcept; \
    BasicNumber Name(const char* a, const char* b) noexcept;               \
    BasicNumber Name(const char* a, const BasicString& b) noexcept;        \
    BasicNumber Name(const BasicString& a, const char* b) noexcept;
BASIC_TEXT_RELATION(TextEqual)
BASIC_TEXT_RELATION(TextNotEqual)
BASIC_TEXT_RELATION(TextLess)
BASIC_TEXT_RELATION(TextGreater)
BASIC_TEXT_RELATION(TextLessEqual)
BASIC_TEXT_RELATION(TextGreaterEqual)
#undef BASIC_TEXT_RELATION

// Three-way comparison: negative, 0 or positive.
int TextCompare(const BasicString& a, const char* b) noexcept;
