// The expressions every built-in object type starts with; the settings file stores them and the user
// may edit them. Kept byte for byte: the type editor and stored files compare against these texts.

#include "app_shell/default_regular_expressions.h"

namespace korval {

using nlohmann::ordered_json;

const ordered_json& default_regular_expressions() {
    static const ordered_json expressions = [] {
        ordered_json result = ordered_json::object();
        const std::pair<const char*, ordered_json> rows[] = {
            {"ФИО", ordered_json::array({R"re((?:^)*([А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20}))re"})},
            {"Инициалы", ordered_json::array({R"re((?:^)*([А-Я][а-я]{4,20}[ ]+[А-Я]\.(?:[ ]{,1})[А-Я]\.)|(?:^)*([А-Я]\.(?:[ ]{,1})[А-Я]\.[ ][А-Я][а-я]{4,20}))re"})},
            {"Фамилия", ordered_json::array({R"re(([А-ЯA-Z][а-яa-z]{3,20}))re"})},
            {"Фамилия и имя", ordered_json::array({R"re(([А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20}))re"})},
            {"Компания", ordered_json::array({R"re((?:(?:ООО|ЗАО|ОАО|АО|ПАО)((?: (?:\"|\«){0,3}[^ \'\«\»\"\/\:\|\)\(\,\\]{2,20}[^\\]){1,4})|([А-Я]{1}(?:[^\s\'\«\»\"\/\:\|\)\(]{2,20} ){1,4})(?:\"|\»){0,3}(?:ООО|ЗАО|ОАО|АО|ПАО)(?:\W|.)[^\«\"\']))re"})},
            {"Наименование", ordered_json::array({R"re(\"([А-ЯA-Zа-яa-z0-9].[^\"\.\:\|\)\(\,]{0,25}[^ ])\")re"})},
            {"ИНН ЮЛ", ordered_json::array({R"re((?m)(?:^|\D)(\d{10})(?:\D|$))re"})},
            {"ИНН ФЛ", ordered_json::array({R"re((?m)(?:^|\D)(\d{12})(?:\D|$))re"})},
            {"ОГРН", ordered_json::array({R"re((?m)(?:^|\D)(\d{13})(?:\D|$))re"})},
            {"Счет", ordered_json::array({R"re((?m)(?:^|\D)(\d{20})(?:\D|$))re"})},
            {"Банковская карта", ordered_json::array({R"re((?m)(?:^|\D)(\d{16})(?:\D|$))re", R"re((?m)(?:^|\D)(\d{18})(?:\D|$))re"})},
            {"E-mail", ordered_json::array({R"re(([\w\.-]+@[\w\.-]+(?:\.[a-z]+)+))re"})},
            {"Домен сайта", ordered_json::array({R"re(((?:\w+[.])*[a-z]+[.][a-z]{2,3})(?:\W|$))re"})},
            {"Номер телефона", ordered_json::array({R"re((\d{3,6}(?:-|s|[)]|[)]\s)\d{4,7})\D)re", R"re([+](\d{11,12})\D)re"})},
            {"Адрес", ordered_json::array({R"re(\s(?:пр|ул|ш|пер)\S{1,8}\s([А-Я][а-я]{3,13}(?:[^\d]{1,10})\d{1,3})[^\d])re"})},
            {"Паспорт РФ", ordered_json::array({R"re((?m)(?:^|\D)(\d{10}|\d{4} \d{6}|\d{2} \d{2} \d{6})(?:\D|$))re"})},
            {"Дата", ordered_json::array({R"re((?m)(?:^|\D)([0123]?\d(?:\/|\.)[01]?\d(?:\/|\.)(?:[3456789]\d|19\d{2}))(?:\D|$))re", R"re((?m)(?:^|\D)((?:[3456789]\d|19\d{2})(?:\/|\.)[0123]?\d(?:\/|\.)[01]?\d)(?:\D|$))re"})},
            {"Пользовательский", ordered_json::array({})},
            {"Документ", ordered_json::array({})},
            {"Теги", ordered_json::array({})},
        };
        for (const auto& [type, list] : rows) result[type] = list;
        return result;
    }();
    return expressions;
}

}  // namespace korval
