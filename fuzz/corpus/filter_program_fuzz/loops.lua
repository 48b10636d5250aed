function main()
  local s = string.rep('ab', 2^21)
  local t = {}
  for i = 1, 1000 do t[i] = s:sub(i, i + 8) end
  while true do
    local u = s:upper()
    local v = table.concat(t)
    fs_gaussian_blur(3)
    fs_bilateral(16, 24, 2)
    collectgarbage()
  end
end
