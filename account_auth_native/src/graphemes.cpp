/*
 * Counts characters with ICU's root-locale break iterator, stopping one past the limit and falling
 * back to the byte count when ICU fails.
 */
#include "graphemes.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace account_auth_native {

std::size_t count_graphemes_up_to(std::string_view utf8, std::size_t limit) {
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> text_owner(text, &utext_close);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) {
        // Without break data every byte counts, which never lets a long text pass.
        return utf8.size();
    }
    characters->setText(text, status);
    if (U_FAILURE(status)) {
        return utf8.size();
    }
    // With a limit of 256 and a text of 1,000 characters the loop stops at 257, enough for the
    // caller to see the excess.
    std::size_t count = 0;
    characters->first();
    while (characters->next() != icu::BreakIterator::DONE && count <= limit) {
        ++count;
    }
    return count;
}

}  // namespace account_auth_native
