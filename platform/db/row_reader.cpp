#include "platform/db/row_reader.h"

#include "platform/automation/error.h"
#include "platform/db/core.h"
#include "platform/db/errors.h"
#include "platform/db/sql_tokens.h"

namespace db {

using automation::Variant;

namespace {

// The rows of a recordset, for an engine that hands over a result only whole.
class RecordsetReader : public RowReader {
public:
    explicit RecordsetReader(std::shared_ptr<Recordset> rows) : rows_(std::move(rows)) { fields_ = rows_->fields(); }

    bool next() override {
        if (started_ && !rows_->eof()) rows_->moveNext();
        started_ = true;
        return !rows_->eof();
    }

    Variant value(std::size_t index) const override {
        if (!started_) raiseNoCurrentRecord();
        return rows_->value(index);
    }

private:
    std::shared_ptr<Recordset> rows_;
    bool started_ = false;
};

}  // namespace

RowReader::~RowReader() = default;

std::optional<std::size_t> RowReader::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (detail::iequals(fields_[i].name, name)) return i;
    return std::nullopt;
}

void raiseNoCurrentRecord() {
    automation::raise(errors::NoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                      "requires a current record.");
}

void raiseNoDatabase() {
    // The host called without handing over its database: nothing here can be done about it but
    // call again once it has one open.
    automation::raise(automation::errors::ObjectNotSet,
                      "No se recibió la base de datos con la que trabajar: el programa no entregó una conexión "
                      "abierta. Cierre y vuelva a abrir el programa y vuelva a intentar.");
}

std::unique_ptr<RowReader> ConnectionCore::read(std::string_view sql, const std::vector<Variant>& params) {
    return std::make_unique<RecordsetReader>(query(sql, false, params));
}

}  // namespace db
