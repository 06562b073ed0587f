#pragma once
// Values fixed when the program is built (CMake cache variables of the same
// names, see app/CMakeLists.txt): the maker, its support address and sites,
// and the review program's installed name.
#ifndef QUILLORA_MAKER
#define QUILLORA_MAKER "Brambleway"
#endif
#ifndef QUILLORA_SUPPORT_ADDRESS
#define QUILLORA_SUPPORT_ADDRESS "support@brambleway.fr"
#endif
#ifndef QUILLORA_PRODUCT_SITE
#define QUILLORA_PRODUCT_SITE "https://quillora.fr"
#endif
#ifndef QUILLORA_SECOND_SITE
#define QUILLORA_SECOND_SITE "https://brambleway.fr"
#endif
#ifndef QUILLORA_REVIEW_PROGRAM
#define QUILLORA_REVIEW_PROGRAM "quillora-control"
#endif

namespace quillora {

inline constexpr const char* kMakerName = QUILLORA_MAKER;
inline constexpr const char* kSupportAddress = QUILLORA_SUPPORT_ADDRESS;
inline constexpr const char* kProductSite = QUILLORA_PRODUCT_SITE;
inline constexpr const char* kSecondSite = QUILLORA_SECOND_SITE;
inline constexpr const char* kReviewProgramName = QUILLORA_REVIEW_PROGRAM;

}  // namespace quillora
