#pragma once
// The MySuite PAC clients: the full invoicing service (PAC 1: look up, stamp the native XML,
// cancel, and fetch and save the files MySuite renders) and the stamp-only service (PAC 3: stamp
// a CFDI sealed here; no cancellation of its own). Both stamp under the rules of
// cfdi/pac/stamping.h and reach MySuite through the one transport (transport.h) with the
// thread's account settings.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/stamping.h"
#include "platform/automation/variant.h"

namespace cfdi::pac::mysuite {

// What both services share: a refused request reads the same, and one file service serves what
// either stamped.
class MySuiteService : public StampingPacClient {
public:
    void fetchFile(const std::string& extension, const std::filesystem::path& file, model::Document& document) override;

protected:
    using StampingPacClient::StampingPacClient;
    // A failed answer is a refusal, but for "previously stamped" (code 307): a stamp when the
    // answer carries the stamp given before, else a stamp not given.
    StampWord readStampAnswer(const std::string& answer) override;
};

class MySuiteFullService final : public MySuiteService {
public:
    MySuiteFullService();

    // Whether MySuite already issued the document under its internal number; when it did, takes
    // its batch and serial, sets CFDStatusID 3, stores it and saves its three files. 1 found, 0
    // not issued (MySuite's clear word), -1/-2/-3 by stage (a failed answer among them: it says
    // nothing of what was issued), NotStored when the stamp found could not be stored. A failure
    // is shown under "Error al momento de verificar" (as ShowMsg says).
    std::int16_t lookUp(model::Document& document) override;
    // By its UUID (or batch and serial). 1 cancelled now or before, 0 not allowed or refused,
    // -2/-4 by stage.
    std::int16_t cancel(model::Document& document) override;
    // By its batch and serial, as the lookup found it.
    bool completeIssuedStamp(model::Document& document) override;

private:
    // The native XML: MySuite seals it.
    std::string stampRequestText(model::Document& document) override;
    std::string requestStamp(const std::string& cfdi) override;
    void takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) override;
    // MySuite numbers the document itself (batch and serial of the answer).
    bool numbersItsDocuments() const override { return true; }
    void writeStampedFiles(model::Document& document, const std::string& answer, bool mayAskThePac) override;
    std::optional<IssuedWord> whatWasIssued(model::Document& document) override;
    bool issuesRequestsLate() const override { return true; }
    // The lookup, its failure told to nobody.
    IssuedWord lookUpIssued(model::Document& document);
    // The files of a document the lookup found issued, asked for by its batch and serial and
    // written, its stamp read from them; true when the stamp (its UUID) was read. A failed answer
    // is told (as ShowMsg says); what raises goes on to the caller.
    bool fetchIssued(model::Document& document);
};

class MySuiteStampOnly final : public MySuiteService {
public:
    MySuiteStampOnly();

    // The service has no lookup: nothing is found.
    std::int16_t lookUp(model::Document& document) override;
    // The service has no cancellation of its own, and no other PAC can cancel what it stamped:
    // says so and leaves the document as it was.
    std::int16_t cancel(model::Document& document) override;

private:
    // Seals the CFDI here; MySuite answers with the stamp complement, spliced into it.
    std::string stampRequestText(model::Document& document) override;
    std::string requestStamp(const std::string& cfdi) override;
    void takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) override;
    void writeStampedFiles(model::Document& document, const std::string& answer, bool mayAskThePac) override;
};

// Writes one file ("XML", "HTML" or "PDF") that an answer carried as Base64 (or, when the answer
// carried nothing, fetches it unless `mayAskThePac` is false), then reads the stamp back from an
// XML or HTML file. The bytes read back from disk, or none.
automation::Bytes mySuiteGuardarArchivo(const std::string& fileExtension, const std::string& base64Data,
                                        model::Document& document, bool mayAskThePac = true);

// Asks MySuite for one file of a stamped document and writes it, under the document's file name
// or into the file given; nothing when the file is already there. The bytes read back from disk,
// or none.
automation::Bytes mySuiteObtenerArchivo(const std::string& fileExtension, model::Document& document);
automation::Bytes mySuiteObtenerArchivo(const std::string& fileExtension, const std::filesystem::path& file,
                                        model::Document& document);

}  // namespace cfdi::pac::mysuite
