#pragma once
// The map's files, written through GDAL: the mosaic as a GeoTIFF on the map's UTM plane (tiled,
// DEFLATE, its reference system and geotransform stored so that GIS programs place it), and the
// track and the swath's outline on WGS84 longitude and latitude as GeoJSON or KML.

#include "map/MapSurvey.h"

#include <string>

// GeoTIFF pixels are the mosaic's cells, the raster's top-left corner on a tile's corner; 0 is
// "no data" (a cell no line reached), so an echo of 0 is written as 1.
inline constexpr unsigned char kGeoTiffNoData = 0;

bool WriteMosaicGeoTiff(CMosaicGrid& grid, const CMapProjection& projection, const std::string& path,
                        std::string* why);

enum class VectorFormat { GeoJson, Kml };

// One layer, "survey": a feature "track" (a multi-line, one line a stretch) and a feature "swath"
// (a multi-polygon, one outline a stretch of lines in a row).
bool WriteTrackAndSwath(const CMapSurvey& survey, VectorFormat format, const std::string& path,
                        std::string* why);
