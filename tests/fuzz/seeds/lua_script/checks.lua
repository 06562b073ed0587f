for _, f in ipairs({glyph, notes, guides, set_guides, ink_cut, sew_edge, vertical_metrics, set_vertical_metrics, space_classes}) do
  print(pcall(f, 'A', '{wght=700}', {x = 1}, 1 / 0))
end
print(set_font_info({family = 'X', vendor_id = 'ABCD'}), font_info().family, features())
print(pcall(align_components, {'Aacute', 'nothing'}), add_language('pl'), palette() == nil)
