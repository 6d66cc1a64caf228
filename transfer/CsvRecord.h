#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

/// Fields of one CSV record written as spreadsheets write them: fields are separated by one
/// separator character ("," unless told otherwise; ";", TAB and "|" are common too); a field
/// that begins with a double quote is enclosed: it runs to the matching closing quote, keeps
/// the separators and line breaks inside, and a doubled quote inside it stands for one quote
/// (text after the closing quote up to the next separator still belongs to the field). A quote
/// anywhere else is an ordinary character.
namespace CsvRecord {

/// True when record ends inside an enclosed field, so that its next line belongs to it.
bool endsInsideQuotes(std::string_view record, char separator = ',');

/// Splits record into its fields (at least one). An enclosed field whose quote is never
/// closed runs to the end of the record. The strings of fields are reused from call to call.
void split(std::string_view record, std::vector<std::string>& fields, char separator = ',');

} // namespace CsvRecord
} // namespace corvane
