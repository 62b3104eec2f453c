#include "engine/full/full.h"

#include "engine/diagnostics.h"

#include "engine/full/translate.h"
#include "engine/full/workspace.h"

namespace c2e {

// Reaches the workspace that FullScratch keeps to itself.
struct FullFacade {
  // A scratch that was moved from gets a workspace again.
  static full::Workspace& WorkspaceOf(FullScratch& scratch) {
    if (scratch.workspace_ == nullptr) scratch.workspace_ = std::make_unique<full::Workspace>();
    return *scratch.workspace_;
  }
};

FullScratch::FullScratch() : workspace_(std::make_unique<full::Workspace>()) {}
FullScratch::~FullScratch() = default;
FullScratch::FullScratch(FullScratch&&) noexcept = default;
FullScratch& FullScratch::operator=(FullScratch&&) noexcept = default;

FullConversion ConvertFull(std::string_view source) {
  return full::TranslateSource(source).conversion;
}

FullConversion ConvertFull(std::string_view source, FullScratch& scratch) {
  return full::TranslateSource(source, FullFacade::WorkspaceOf(scratch)).conversion;
}

FullConversion ConvertFull(std::string_view source, const FullHeaders& headers,
                           FullScratch& scratch) {
  return full::TranslateSource(source, FullFacade::WorkspaceOf(scratch), &headers).conversion;
}

// The same form as the default mode's notes, so that one reader serves both.
std::string FormatFullNote(std::string_view file, const FullNote& note,
                           std::string_view e_text_line) {
  return FormatFinding(file, Finding{note.line, note.piece, note.reason, e_text_line});
}

}  // namespace c2e
