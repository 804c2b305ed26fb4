#pragma once
// A stamp as every PAC client makes it: the rules written once here, the exchange with the PAC
// in steps each client supplies.
//   - A stamped document is never sent again; one that fails its checks (ValidData) is marked
//     failed with the reason shown.
//   - Its CFDI is built as the PAC receives it ("(Error 1)" when that fails; a seal that failed
//     is told as it stands), sent ("(Error 2)" when no answer came) and the answer read
//     ("(Error 4)" when it cannot be).
//   - A refusal marks the document failed, is reported by mail and shown (as ShowMsg says).
//   - A stamp is kept and stored first (keepStamp), and only then are the files written; a
//     failure after that leaves the document stamped (reportAfterStamp).
// The process row of the progress window follows the steps.

#include <cstdint>
#include <optional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/pac_client.h"

namespace cfdi::pac {

// Stage failures of a stamp.
inline constexpr std::int16_t BuildFailed = -1;
inline constexpr std::int16_t SendFailed = -2;
inline constexpr std::int16_t AnswerFailed = -4;

// Where the process bar stands: its maximum, once the CFDI is built, once it is sent, while the
// files are written (or a refusal is reported), and at the end.
struct StampProgress {
    int maximum, built, sent, files, done;
};

class StampingPacClient : public PacClient {
public:
    std::int16_t stamp(model::Document& document) final;

protected:
    // `pac` is the number a stamp of this client is stored with; `logName` names its failures in
    // the diagnostic log.
    StampingPacClient(std::int32_t pac, const char* logName, StampProgress progress);

    // The CFDI as this PAC receives it. Raises.
    virtual std::string stampRequestText(model::Document& document) = 0;
    // One stamp request of that text; the answer. Raises when none came.
    virtual std::string requestStamp(const std::string& cfdi) = 0;
    // The refusal the answer carries, or nothing when it carries a stamp. Raises when the answer
    // cannot be read.
    virtual std::optional<std::string> refusal(const std::string& answer) = 0;
    // Reads what identifies the stamp into the document, before it is stored. Raises.
    virtual void takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) = 0;
    // Once the stamp is stored: the rest of the answer and the document's files. Raises.
    virtual void writeStampedFiles(model::Document& document, const std::string& answer) = 0;
    // The title of the box that shows a refusal.
    virtual std::string refusalTitle(const model::Document& document, const std::string& message) const;

    // The printed forms of the stamped document (HTML, then the PDF made from it), after the
    // progress step of the files.
    void writePrintedForms(const model::Document& document) const;
    const StampProgress& progress() const { return progress_; }

private:
    std::int16_t refused(model::Document& document, const std::string& message);

    std::int32_t pac_;
    const char* logName_;
    StampProgress progress_;
};

}  // namespace cfdi::pac
