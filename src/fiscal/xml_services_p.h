// Inside the XML services: the libraries' handles kept between documents.
#pragma once

#include "fiscal/xml_services.h"

#include <libxml/xmlschemas.h>

#include <map>

namespace quelvo::fiscal {

struct ServicosXml::Estado {
    Status status;
    bool xmlsecIniciado = false;
    std::map<QString, xmlSchemaPtr> esquemas; // by the root schema's file
};

} // namespace quelvo::fiscal
