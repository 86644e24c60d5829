/*
 * Shows a framed entry form for one upload or download request and hands the result back to the
 * caller. Each form edits a copy, which replaces the caller's record only when the form is
 * accepted, so Esc or a form that could not be set up changes nothing. What the fields hold is not
 * checked here beyond trimming blanks.
 */
#include "frontend/request_forms.h"

#include "platform/kit/form.h"
#include "shared/formats/text.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

bool EditHeader(UploadRecord& r) {
  UploadRecord edited = r;
  // Two strings must exist before the fields bind to them, and the vector must not be resized
  // afterwards, since the form keeps references to its elements.
  edited.answers.resize(2);
  EntryForm form({8, 6, 74, 11}, SetColours(2), kDefaultWindowOptions | kWinFramed | kWinShadow);
  if (form.Status() != 0) return false;
  UseDialogFrame(form);
  form.SetTitle(" Upload ", 0);
  // The getter and setter refer to the string itself, so it must outlive the form; edited is
  // declared before the form for that reason.
  auto text = [&](const char* prompt, int row, size_t capacity, int width, std::string& field) {
    form.Model().AddText(prompt, row, 2, capacity, width, [&field] { return field; },
                         [&field](const std::string& v) { field = v; });
  };
  UploadHeader& h = edited.header;
  text("Library:         ", 1, 5, 5, h.library);
  text("File type:       ", 2, 10, 10, h.type);
  text("Name on service: ", 3, 79, 40, h.serviceName);
  text("Local file:      ", 4, 79, 40, h.localFile);
  text("First answer:    ", 5, 250, 40, edited.answers[0]);
  text("Second answer:   ", 6, 250, 40, edited.answers[1]);
  if (!form.Edit()) return false;
  // The four header fields are trimmed; the answers stay exactly as typed.
  h = {TrimText(h.library), TrimText(h.type), TrimText(h.serviceName), TrimText(h.localFile)};
  edited.markerSeen = true;
  r = std::move(edited);
  return true;
}

bool EditDownloadForm(DownloadRequest& r) {
  DownloadRequest edited = r;
  EntryForm form({10, 8, 72, 10}, SetColours(2), kDefaultWindowOptions | kWinFramed | kWinShadow);
  if (form.Status() != 0) return false;
  UseDialogFrame(form);
  form.SetTitle(" Download request ", 0);
  form.SetFooter(" Enter on the last field or Ctrl-Enter: add  Esc: done ", 0);
  auto text = [&](const char* prompt, int row, size_t capacity, int width, std::string& field) {
    form.Model().AddText(prompt, row, 2, capacity, width, [&field] { return field; },
                         [&field](const std::string& v) { field = v; });
  };
  text("Library:               ", 1, 3, 3, edited.library);
  text("File on the service:   ", 2, 79, 34, edited.serviceFile);
  text("Local name (or empty): ", 3, 79, 34, edited.localFile);
  if (!form.Edit()) return false;
  r = {TrimText(edited.library), TrimText(edited.serviceFile), TrimText(edited.localFile)};
  return true;
}

}  // namespace kv
